#include <cstdio>
int main() {
    std::puts("tapdelve: the game window is not built yet; run scripts/test for the tests.");
    return 0;
}
