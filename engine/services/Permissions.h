// Runtime permissions ("android.permission.CAMERA"): whether one is granted, and a request answered
// later. On the desktop a setting decides (granted where a camera exists); headless runs script it.
#pragma once

#include <memory>
#include <string>

namespace engine
{

/// The permission service.
class Permissions
{
  public:
    virtual ~Permissions() = default;
    virtual bool granted(const std::string& permission) const = 0;
    /// Asks the user; the answer arrives later (granted() changes or not).
    virtual void request(const std::string& permission) = 0;
    /// Advances pending answers to game time `now` (called by the engine every frame).
    virtual void update(double /*now*/) {}
};

/// Desktop permissions: granted when a camera device exists (RAVLO_CAMERA_PERMISSION=deny|grant overrides).
std::unique_ptr<Permissions> createDesktopPermissions();

/// Scripted permissions: "grant" (requests answered yes after 0.5 s), "deny" (answered no), "silent"
/// (never answered). Nothing is granted until a request is answered yes, unless preGranted.
class HeadlessPermissions : public Permissions
{
  public:
    enum class Mode
    {
        Grant,
        Deny,
        Silent
    };
    void setMode(Mode mode) { mode_ = mode; }
    /// Grants (or revokes) at once, as if asked before.
    void setGranted(bool granted) { granted_ = granted; }
    bool granted(const std::string& permission) const override;
    void request(const std::string& permission) override;
    void update(double now) override;
    int requests() const { return requests_; }

  private:
    Mode mode_ = Mode::Grant;
    bool granted_ = false;
    bool pending_ = false;
    double now_ = 0;
    double answerAt_ = 0;
    int requests_ = 0;
};

} // namespace engine
