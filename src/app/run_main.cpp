#include <cstdio>
int main() {
    std::fputs("tapdelve-run: not built yet\n", stderr);
    return 2;
}
