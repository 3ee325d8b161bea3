#include <cstdio>

int main()
{
    std::fprintf(stderr, "zavedit: the application object is not built yet; nothing to run.\n");
    return 1;
}
