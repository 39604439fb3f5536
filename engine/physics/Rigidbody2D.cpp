/*
 * Describes the rigid body to the type registry, with its body type exchanged as text. Reading and
 * writing both go through bodyTypeName, so the two directions share one set of spellings.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine
{

std::string_view bodyTypeName(BodyType type)
{
    switch (type)
    {
    case BodyType::Kinematic:
        return "kinematic";
    case BodyType::Static:
        return "static";
    case BodyType::Dynamic:
        // Leaves the switch for the final return, so a value outside the enumerators also reads as
        // "dynamic".
        break;
    }
    return "dynamic";
}

void Rigidbody2D::describe(TypeBuilder<Rigidbody2D>& type)
{
    type.accessor<std::string>(
            "bodyType", [](const Rigidbody2D& body) { return std::string(bodyTypeName(body.bodyType)); },
            [](Rigidbody2D& body, const std::string& name)
            {
                for (BodyType candidate : {BodyType::Dynamic, BodyType::Kinematic, BodyType::Static})
                    if (bodyTypeName(candidate) == name)
                    {
                        body.bodyType = candidate;
                        return;
                    }
                // Reached when no name matches exactly, as with "Static"; the body keeps its
                // previous type.
                log::error("Rigidbody2D: unknown body type '" + name + "' (dynamic, kinematic or static)");
            })
        .field("simulated", &Rigidbody2D::simulated);
}

} // namespace engine
