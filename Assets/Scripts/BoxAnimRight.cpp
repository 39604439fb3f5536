#include "Scripts/BoxAnimRight.h"

void BoxAnimRight::start()
{
    // The shared set-up comes first, because ready() is asked afterwards.
    WardrobeBox::start();
    if (ready())
        lastScore = 0;
}

void BoxAnimRight::describe(engine::TypeBuilder<BoxAnimRight>& type)
{
    describeBox(type);
}
