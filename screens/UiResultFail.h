// UiResultFail: the screen of a lost level (swings used up, boxes still standing), opened by the
// game screen on the layer Normal. It grades how much of the building came down, showing the
// grade's title and description pictures; while the level's revives last it offers more swings
// for an advertisement (connRevive), otherwise connEnd. Giving up replays the same level with a
// small consolation of gold (none on a diamond level); a revive closes the screen and play goes on.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteSheet.h"
#include "screens/UiResultBase.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
}

class UiResultFail : public UiResultBase {
public:
    static constexpr const char* SOUND_FAIL = "sound/fail";
    // A threshold of exactly this marks a grade chosen only when no revive is left.
    static constexpr float GRADE_NO_REVIVE = -1.0f;

    // Title and description picture of each grade, lowest grade first; read with the index of
    // gradeScore.
    std::vector<std::shared_ptr<const engine::Sprite>> gradeTitle;
    std::vector<std::shared_ptr<const engine::Sprite>> sprGradeDescs;
    // Threshold of each grade: the share of boxes that must be gone (0 to 1), or GRADE_NO_REVIVE.
    // The template may replace these.
    std::vector<float> gradeScore{0.0f, 0.5f, 0.8f};
    // The extra swings of a revive, "+{0}".
    engine::Handle<ImageText> txtRewardTime;
    // Show the chosen grade's pictures, at their native size.
    engine::Handle<engine::Image> imgTitle;
    engine::Handle<engine::Image> imgDesc;
    // The revive offer (with the advertisement button), and what shows instead when no revive is left.
    engine::Handle<engine::Node> connRevive;
    engine::Handle<engine::Node> connEnd;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("gradeTitle", &UiResultFail::gradeTitle)
            .prop("sprGradeDescs", &UiResultFail::sprGradeDescs)
            .prop("gradeScore", &UiResultFail::gradeScore)
            .prop("txtRewardTime", &UiResultFail::txtRewardTime)
            .prop("imgTitle", &UiResultFail::imgTitle)
            .prop("imgDesc", &UiResultFail::imgDesc)
            .prop("connRevive", &UiResultFail::connRevive)
            .prop("connEnd", &UiResultFail::connEnd)
            .handler("event_confirm", &UiResultFail::event_confirm)
            .handler("event_reward", &UiResultFail::event_reward);
    }

    // Keeps the level, shows the revive offer or the end, and the grade of the building's damage.
    void onUiOpenStart() override;
    // Gives up: closes, starts a new attempt of the same level (revives refilled), pays the
    // consolation gold except on a diamond level.
    void event_confirm();
    // Asks for the advertisement of a revive.
    void event_reward();

    // The grade for progress p (the share of boxes gone) under thresholds: the highest index whose
    // threshold p reaches, or whose threshold is GRADE_NO_REVIVE when noRevive; -1 when none.
    static int chooseGrade(const std::vector<float>& thresholds, float p, bool noRevive);
    // 1 − currBoxCount / totalBoxCount in single precision; 0 for a building without boxes.
    static float progressOf(int32_t currBoxCount, int32_t totalBoxCount);

protected:
    // Success closes and revives; failure shows the toast. The button works again either way.
    void onRewardAd(bool succ) override;
};
