// Renders an SVG picture into square PNG files of the given sizes, with the same rasteriser the game
// draws its sprites with: render_icon SOURCE.svg OUTPUT_FOLDER SIZE... writes
// OUTPUT_FOLDER/NxN/apps/ravlo.png (the icon theme layout).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s SOURCE.svg OUTPUT_FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    // The text is read once and drawn again for each size. A file that cannot be opened and an
    // empty one both give empty text, so they share one error.
    std::ifstream in(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty())
    {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i)
    {
        int size = std::atoi(argv[i]);
        // atoi gives 0 for a word that is no number, which fails here too. Sizes are checked one
        // by one, so those before a bad one have been written already.
        if (size < 8 || size > 4096)
        {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
            return 2;
        }
        // This is only a view of text, made anew for each size because loading moves its read
        // position. It is closed before the test so that the error exit releases it as well.
        SDL_RWops* source = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* picture = IMG_LoadSizedSVG_RW(source, size, size);
        SDL_RWclose(source);
        if (!picture)
        {
            std::fprintf(stderr, "%s: %s\n", argv[0], IMG_GetError());
            return 1;
        }
        fs::path folder = fs::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder);
        int saved = IMG_SavePNG(picture, (folder / "ravlo.png").c_str());
        SDL_FreeSurface(picture);
        if (saved != 0)
        {
            std::fprintf(stderr, "%s: %s\n", argv[0], IMG_GetError());
            return 1;
        }
    }
    return 0;
}
