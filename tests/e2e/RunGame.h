#pragma once

#include <cstdio>
#include <string>

namespace e2e {

// Runs the real program with `args` and returns what it printed; `status` is its exit status.
inline std::string RunGame(const std::string& args, int* status) {
    const std::string command = std::string(GS_GEARSTACK) + " " + args + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        *status = pclose(pipe);
    } else {
        *status = -1;
    }
    return out;
}

} // namespace e2e
