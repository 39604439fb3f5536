// The game's entry point; everything else lives in engine/App.
#include "app/App.h"

int main(int argc, char** argv)
{
    return engine::appMain(argc, argv, RAVLO_VERSION);
}
