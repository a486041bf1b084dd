#include <cstdio>

int main()
{
    std::fprintf(stderr, "qarn-phonesim: not built yet\n");
    return 1;
}
