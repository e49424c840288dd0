/* A stand-in for the Projector in the launcher tests: prints the file it runs from and
   its arguments, one a line, and ends with exit code 7. */
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    printf("exe=%s\n", self);
    printf("argc=%d\n", argc);
    for (int i = 0; i < argc; ++i) printf("arg%d=%s\n", i, argv[i]);
    return 7;
}
