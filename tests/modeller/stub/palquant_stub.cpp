// A stand-in for palquant in the texture export's tests: appends its
// argument count and arguments to stub-args.txt of the current folder,
// exits with the number in stub-exit of the current folder (0 when there is
// none) and, as palquant does, writes the .raw and .act beside its input
// only when it succeeds.
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (FILE* log = std::fopen("stub-args.txt", "ab")) {
        std::fprintf(log, "%d\n", argc);
        for (int i = 0; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
        std::fclose(log);
    }
    int code = 0;
    if (FILE* exit = std::fopen("stub-exit", "rb")) {
        if (std::fscanf(exit, "%d", &code) != 1) code = 0;
        std::fclose(exit);
    }
    if (argc >= 2 && code == 0) {
        const std::string input = argv[1];
        const size_t slash = input.find_last_of('/');
        const size_t dot = input.rfind('.');
        const std::string stem =
            dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input;
        for (const char* extension : {".raw", ".act"})
            if (FILE* out = std::fopen((stem + extension).c_str(), "wb")) {
                std::fputs("stub", out);
                std::fclose(out);
            }
    }
    return code;
}
