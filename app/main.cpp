#include <cstdio>

int main() {
    std::puts("gearstack");
    return 0;
}
