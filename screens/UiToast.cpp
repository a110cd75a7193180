#include "screens/UiToast.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "core/CommonExtension.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/app/Screen.h"
#include "engine/text/Catalogue.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/GameTexts.h"

namespace {

// The text form of what was dispatched: strings as they are, numbers and flags written out, and
// nothing for a value the toast cannot show.
std::string textOf(const std::any& value) {
    if (const auto* s = std::any_cast<std::string>(&value)) return *s;
    if (const auto* s = std::any_cast<const char*>(&value)) return *s ? *s : "";
    if (const auto* s = std::any_cast<std::string_view>(&value)) return std::string(*s);
    if (const auto* v = std::any_cast<int>(&value)) return std::to_string(*v);
    if (const auto* v = std::any_cast<int64_t>(&value)) return std::to_string(*v);
    if (const auto* v = std::any_cast<float>(&value)) return std::to_string(*v);
    if (const auto* v = std::any_cast<double>(&value)) return std::to_string(*v);
    if (const auto* v = std::any_cast<bool>(&value)) return *v ? "True" : "False";
    return {};
}

} // namespace

void UiToast::onUiOpenStart() {
    tranMsgList.clear();
    _msgTweens.clear();
    if (engine::Node* con = conMsg.get()) {
        auto* self = con->getComponent<engine::RectTransform>();
        if (self) {
            for (engine::CanvasGroup* slot : CommonExtension::CloneInner<engine::CanvasGroup>(self, MSG_SLOTS))
                tranMsgList.emplace_back(slot->node());
        }
    }
    for (auto& slot : tranMsgList)
        if (slot) slot->setActive(false);
    _msgTweens.resize(tranMsgList.size());
    _msgNumbers.assign(tranMsgList.size(), 0);
    MrEvent::GetInstance()->on<std::any>(GameEvent::TOAST_MSG, this, &UiToast::toast);
}

void UiToast::onUiCloseStart() { MrEvent::GetInstance()->off<std::any>(GameEvent::TOAST_MSG, this, &UiToast::toast); }

void UiToast::update() {
    // Until the slots are made there is nowhere to show a notice: it waits.
    if (tranMsgList.empty()) return;
    const MrNative::SaveState state = MrNative::GetInstance()->saveState();
    if (state == _cachedSaveState) return;
    _cachedSaveState = state;
    // Back to saving needs no word; failing again later is told again.
    if (const char* key = saveNotice(state)) show(engine::Catalogue::tr(key), NOTICE_SECONDS);
}

const char* UiToast::saveNotice(MrNative::SaveState state) {
    switch (state) {
    case MrNative::SaveState::Saving: return nullptr;
    case MrNative::SaveState::Failing: return GameTexts::SAVE_FAILING;
    case MrNative::SaveState::NotKept: return GameTexts::SAVE_NOT_KEPT;
    case MrNative::SaveState::Damaged: return GameTexts::SAVE_DAMAGED;
    }
    return nullptr;
}

void UiToast::lateUpdate() {
    // The shown slots, newest first: each is drawn at least a slot's height (and a little gap)
    // above the next newer one, which already stands where it belongs.
    std::vector<size_t> shown;
    for (size_t i = 0; i < tranMsgList.size(); ++i)
        if (engine::Node* n = tranMsgList[i].get(); n && n->activeSelf()) shown.push_back(i);
    if (shown.size() < 2) return;
    std::sort(shown.begin(), shown.end(), [this](size_t a, size_t b) { return _msgNumbers[a] > _msgNumbers[b]; });
    float below = 0.0f;
    for (size_t k = 0; k < shown.size(); ++k) {
        engine::Node* n = tranMsgList[shown[k]].get();
        const auto* rect = n->getComponent<engine::RectTransform>();
        glm::vec3 c[4];
        if (rect) rect->worldCorners(c);
        const float height = rect ? c[1].y - c[0].y : 0.0f;
        glm::vec3 p = n->position();
        if (k > 0 && p.y < below + height * 1.1f) {
            p.y = below + height * 1.1f;
            n->setPosition(p);
        }
        below = p.y;
    }
}

void UiToast::toast(std::any& value) {
    if (const auto* notice = std::any_cast<Notice>(&value)) {
        show(notice->text, notice->seconds);
        return;
    }
    show(textOf(value), MSG_SECONDS);
}

void UiToast::show(const std::string& text, float seconds) {
    engine::Node* con = conMsg.get();
    if (!con || tranMsgList.empty()) return;
    ++currMsgIndex;
    const size_t index = static_cast<size_t>(currMsgIndex) % tranMsgList.size();
    engine::Node* slot = tranMsgList[index].get();
    if (!slot) return;

    if (auto* label = slot->getComponentInChildren<engine::Text>(true)) label->setText(text);
    _msgNumbers[index] = currMsgIndex;
    slot->setAsLastSibling();
    slot->setActive(true);

    const glm::vec3 start = con->position();
    // A quarter of the screen's height, measured in the slot's own space.
    const glm::vec3 rise(0.0f, static_cast<float>(engine::Screen::height()) / 4.0f, 0.0f);
    const glm::vec3 end = start + (slot->transformPoint(rise) - slot->transformPoint(glm::vec3(0.0f)));

    engine::Handle<engine::Node> slotHandle(slot);
    engine::Handle<engine::CanvasGroup> group(slot->getComponent<engine::CanvasGroup>());
    // The tween first writes in the next frame: until then a reused slot must not show where and
    // how faint its last message left it.
    slot->setPosition(start);
    if (group) group->alpha = 1.0f;
    _msgTweens[index].kill();
    _msgTweens[index] = engine::progress(slot, seconds, [slotHandle, group, start, end](float v) {
                            if (engine::Node* n = slotHandle.get()) n->setPosition(glm::mix(start, end, v));
                            // Opaque up to three quarters of the way, then gone by the end.
                            if (engine::CanvasGroup* g = group.get()) g->alpha = std::min(1.0f, (1.0f - v) * 4.0f);
                        }).onComplete([slotHandle] {
        if (engine::Node* n = slotHandle.get()) n->setActive(false);
    });
}
