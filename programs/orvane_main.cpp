// The client program.
#include <cstdio>

int main(int, char**)
{
    std::puts("orvane " ORVANE_VERSION);
    return 0;
}
