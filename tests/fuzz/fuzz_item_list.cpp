// Fuzzes the item list reader: any text ends in a list of items or in an error line, never a crash,
// and a list it accepts keeps its promise (ids 1, 2, 3, ... below 100).
#include "Scripts/GameTypes.h"
#include "Scripts/ItemList.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::registerEngineTypes();
    registerGameTypes();
    engine::log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<Item>> items = parseItemList(text, "fuzz");
    if (items)
    {
        if (items->size() >= 100)
            std::abort();
        for (std::size_t i = 0; i < items->size(); ++i)
            if ((*items)[i].getId() != static_cast<int>(i) + 1)
                std::abort();
    }
    engine::log::clearHistory();
    return 0;
}
