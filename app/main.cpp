#include <cstdio>

int main() {
    std::puts("Orvelanthrium");
    return 0;
}
