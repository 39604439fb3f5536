/*
 * Wraps a gallery so that saving can be made to fail on demand, checking the flag anew for each
 * photo.
 */
#include "engine/headless/RefusableGallery.h"

#include "engine/core/Log.h"

#include <cassert>

namespace engine
{

RefusableGallery::RefusableGallery(std::unique_ptr<Gallery> inner) : inner_(std::move(inner))
{
    assert(inner_ && "a refusable gallery saves through a real one");
}

std::string RefusableGallery::save(const Image& image, const SaveRequest& request, const std::tm& localTime)
{
    if (!refusing_)
        return inner_->save(image, request, localTime);
    // A refused photo never reaches the inner gallery; the log and the returned text report it.
    log::error("Cannot save the photo " + request.albumName + "/" + request.fileName +
               ": the gallery refuses");
    return "DENIED";
}

} // namespace engine
