#include "Scripts/BoxAnimLeft.h"

// Both boxes share describeBox, so their descriptions stay alike.
void BoxAnimLeft::describe(engine::TypeBuilder<BoxAnimLeft>& type)
{
    describeBox(type);
}
