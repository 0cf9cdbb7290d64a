#pragma once
// The folder order of the source tree: which folder may include which. Folders form tiers, lowest
// first; a file may include headers of its own tier and of lower ones. A few shared headers
// (value records, enums) may be included from any folder, as long as they include nothing above
// their own folder.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace layout {

// One `#include "…"` line: the including file and the included path, both from the source root.
struct Include {
    std::string file;
    int line = 0;
    std::string target;
};

struct Rules {
    // Lowest first. Folders are paths from the source root ("loot", "engine/core").
    std::vector<std::vector<std::string>> tiers;
    // Headers any folder may include.
    std::set<std::string> shared;
};

struct Violation {
    std::string file;
    int line = 0;
    std::string target;
    std::string why;
};

inline std::string Describe(const Violation& v) {
    std::ostringstream out;
    out << v.file;
    if (v.line > 0) out << ':' << v.line;
    if (!v.target.empty()) out << " includes " << v.target;
    out << ": " << v.why;
    return out.str();
}

// The quoted includes of one file's text; angle-bracket includes are the libraries'.
inline std::vector<Include> ParseIncludes(const std::string& file, const std::string& text) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (std::regex_search(line, m, kInclude)) out.push_back({file, number, m[1].str()});
    }
    return out;
}

// Every include of the .h and .cpp files under `folders` (paths from `root`), in path order.
// `files` receives the paths that were read.
inline std::vector<Include> ScanTree(const std::filesystem::path& root,
                                     const std::vector<std::string>& folders,
                                     std::set<std::string>* files = nullptr) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                paths.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Include> out;
    for (const std::string& p : paths) {
        std::ifstream in(root / p);
        std::stringstream text;
        text << in.rdbuf();
        for (Include& inc : ParseIncludes(p, text.str()))
            out.push_back(std::move(inc));
        if (files) files->insert(p);
    }
    return out;
}

namespace detail {

// The folder of `path` in `rules` (the longest folder that is a prefix) and its tier.
struct Place {
    std::string folder;
    size_t tier = 0;
};

inline std::optional<Place> Locate(const Rules& rules, const std::string& path) {
    std::optional<Place> best;
    for (size_t t = 0; t < rules.tiers.size(); ++t)
        for (const std::string& folder : rules.tiers[t])
            if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                path[folder.size()] == '/' && (!best || folder.size() > best->folder.size()))
                best = Place{folder, t};
    return best;
}

} // namespace detail

// The includes that break the order. Includes of paths outside every tier (library headers) are
// not judged. A shared header may be included from anywhere, but its own includes are held to
// the order like any other file's; a shared header that no scanned file is (`files`) is reported,
// so the list cannot go stale.
inline std::vector<Violation> CheckOrder(const std::vector<Include>& includes, const Rules& rules,
                                         const std::set<std::string>& files = {}) {
    std::vector<Violation> out;
    for (const Include& inc : includes) {
        const auto from = detail::Locate(rules, inc.file);
        const auto to = detail::Locate(rules, inc.target);
        if (!from || !to || to->tier <= from->tier) continue;
        if (rules.shared.count(inc.target) && !rules.shared.count(inc.file)) continue;
        std::string why = to->folder + " is above " + from->folder;
        if (rules.shared.count(inc.file))
            why = "a shared header includes a header above its folder (" + why + ")";
        out.push_back({inc.file, inc.line, inc.target, why});
    }
    if (!files.empty())
        for (const std::string& header : rules.shared)
            if (!files.count(header)) out.push_back({header, 0, "", "listed as shared but not found"});
    return out;
}

} // namespace layout
