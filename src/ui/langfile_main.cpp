// sonatrix-langfile FILE: writes the English language file made from the
// built-in texts (the build's update-lang-eng target writes the shipped one).
#include <cstdio>
#include <fstream>

#include "ui/english_language_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: sonatrix-langfile FILE\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << ui::englishLanguageFileText();
    out.close();
    if (!out) {
        std::fprintf(stderr, "sonatrix-langfile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
