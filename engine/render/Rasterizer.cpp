#include "engine/render/Rasterizer.h"

namespace engine
{

namespace
{

class MissingRasterizer final : public Rasterizer
{
  public:
    Image rasteriseSvg(const std::string&, int, int, std::string& error) const override
    {
        return fail(error);
    }
    Image decode(const std::string&, std::string& error) const override { return fail(error); }
    std::string version() const override { return "none"; }

  private:
    static Image fail(std::string& error)
    {
        error = "no picture decoder is installed";
        return {};
    }
};

std::shared_ptr<const Rasterizer>& installed()
{
    static std::shared_ptr<const Rasterizer> rasterizer = std::make_shared<MissingRasterizer>();
    return rasterizer;
}

} // namespace

void setRasterizer(std::shared_ptr<const Rasterizer> rasterizer)
{
    installed() = rasterizer ? std::move(rasterizer) : std::make_shared<MissingRasterizer>();
}

std::shared_ptr<const Rasterizer> rasterizer()
{
    return installed();
}

} // namespace engine
