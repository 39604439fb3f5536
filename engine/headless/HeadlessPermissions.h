// Scripted permissions for headless runs and tests.
#pragma once

#include "engine/services/Permissions.h"

namespace engine
{

/// Scripted permissions: "grant" (requests answered yes after 0.5 s of game time), "deny" (answered
/// no), "silent" (never answered). Nothing is granted until a request is answered yes, unless set.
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
    /// Answers a pending request whose time (game seconds) has come.
    void beginFrame(double time) override;
    /// Requests made so far.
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
