// AimHint: the first-time hint of the aiming display ("Tap to stop the line", the template's text
// of the key "run.hint"). A player on the
// first level of a fresh save sees it just below the crosshair, so on the sweeping line, while a
// sweep runs, until the hammer is first launched; the launch is remembered in the save
// (MrData::setGuideAnchorDone), so it never comes back. It sits on a node of the aiming display's
// template that stays active, above the aiming area, and shows or hides its panel child.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

class UiGameRun;

class AimHint : public engine::Component {
public:
    // The aiming display it explains, and the panel it shows (a backing with the text on it).
    engine::Handle<UiGameRun> run;
    engine::Handle<engine::RectTransform> objPanel;
    // Distance in UI units from the crosshair's centre down to the panel's centre: clear of the
    // crosshair's ring.
    float offsetY = 170;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("run", &AimHint::run).prop("objPanel", &AimHint::objPanel).prop("offsetY", &AimHint::offsetY);
    }

    // The hint is due (first level, never launched) and a sweep runs.
    bool isShown() const;
    // Reads again whether the hint is due; on every "LEVEL_RESTART", as the level may have changed.
    void refreshDue();
    // A launch, aimed at the building or not: the hint is done for good.
    void launched();

    void awake() override;
    void onDestroy() override;
    // After the sweeps' tweens have moved the crosshair this frame.
    void lateUpdate() override;

private:
    bool _due = false;
    bool _subscribed = false;
};
