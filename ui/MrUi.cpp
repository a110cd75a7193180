/*
 * Opens screen proxies under their layer's root, lists them by type and runs close, pause and
 * resume over those lists. Opening picks the parent and makes a node carrying the proxy; adopt
 * then hooks up the mask counter, lists the proxy and starts it. Requests walk a copy of a list,
 * because closing edits the original. The start and finish hooks of all adopted proxies drive one
 * shared counter, which decides whether the mask shows.
 */
#include "core/SingletonInstance.h"
#include "ui/MrUi.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

template MrUi* ISingleton<MrUi>::CreateInstance();

// --- opening -------------------------------------------------------------------------------

engine::Node* MrUi::rootFor(UiLayer layer, UiLayer& stored) {
    engine::Node* root = nullptr;
    switch (layer) {
    case UiLayer::NormalAlert:
        stored = UiLayer::NormalAlert;
        root = objNormalAlertRoot.get();
        break;
    case UiLayer::System:
        stored = UiLayer::System;
        root = objSystemRoot.get();
        break;
    case UiLayer::SystemAlert:
        stored = UiLayer::SystemAlert;
        root = objSystemAlertRoot.get();
        break;
    default:
        // Normal, and every mask of several layers.
        stored = UiLayer::Normal;
        root = objNormalRoot.get();
        break;
    }
    return root ? root : node();
}

engine::Node* MrUi::createProxyNode(const std::string& name, engine::Node* parent) {
    engine::Node* n = parent->createChild(name);
    n->setLocalScale(glm::vec3(1.0f));
    // Covers its parent: anchors at the corners, both offsets zero.
    n->addComponent<engine::RectTransform>()->stretchToParent();
    return n;
}

void MrUi::adopt(BaseUiProxy& proxy, std::type_index type, UiLayer stored) {
    proxy.uiLayer = stored;
    // Behind the hooks' defaults: the view and the screen event hear of a transition first.
    const engine::Handle<MrUi> self(this);
    // The callbacks are kept by the proxy and hold a handle instead of this, so they do nothing
    // once the manager is gone.
    auto increase = [self](BaseUiProxy& p) {
        if (MrUi* ui = self.get()) ui->maskCounterIncrease(&p);
    };
    auto decrease = [self](BaseUiProxy& p) {
        if (MrUi* ui = self.get()) ui->maskCounterDecrease(&p);
    };
    // Every start hook is paired with its finish hook below; an unpaired one would leave the
    // counter off by one for good. They are added before open, so the opening itself is counted.
    proxy.cbUiOpenStart.add(increase);
    proxy.cbUiCloseStart.add(increase);
    proxy.cbUiResumeStart.add(increase);
    proxy.cbUiPauseStart.add(increase);
    proxy.cbUiOpenFinish.add(decrease);
    proxy.cbUiCloseFinish.add(decrease);
    proxy.cbUiResumeFinish.add(decrease);
    proxy.cbUiPauseFinish.add(decrease);

    // Listed before open runs, so isOpen already holds during the opening and the removal callback
    // has an entry to find.
    entry(type).emplace_back(&proxy);
    const engine::Handle<BaseUiProxy> listed(&proxy);
    proxy.open([self, type, listed] {
        MrUi* ui = self.get();
        if (!ui) return;
        // Looked up afresh, since a type first opened in the meantime may have moved the lists.
        ProxyList& list = ui->entry(type);
        // Freed proxies (a root destroyed under them) leave with it.
        std::erase_if(list, [&](const engine::Handle<BaseUiProxy>& h) { return !h || h == listed; });
    });
}

// The reference holds only until another type is added: growing the outer vector relocates its
// elements.
MrUi::ProxyList& MrUi::entry(std::type_index type) {
    for (auto& [t, list] : cachedUiProxyMap)
        if (t == type) return list;
    return cachedUiProxyMap.emplace_back(type, ProxyList()).second;
}

const MrUi::ProxyList* MrUi::listOf(std::type_index type) const {
    for (const auto& [t, list] : cachedUiProxyMap)
        if (t == type) return &list;
    return nullptr;
}

// --- requests by type ----------------------------------------------------------------------

std::vector<engine::Handle<BaseUiProxy>> MrUi::snapshot(std::type_index type) const {
    const ProxyList* list = listOf(type);
    return list ? *list : ProxyList();
}

// A proxy freed by an earlier close in this walk gives null from its handle and is skipped.
void MrUi::closeType(std::type_index type) {
    const auto proxies = snapshot(type);
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it)
        if (BaseUiProxy* p = it->get()) p->close();
}

// Pausing leaves the list alone, so a paused screen still counts as open and resumeType can reach
// it.
void MrUi::pauseType(std::type_index type) {
    const auto proxies = snapshot(type);
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it)
        if (BaseUiProxy* p = it->get()) p->pause();
}

void MrUi::resumeType(std::type_index type) {
    const auto proxies = snapshot(type);
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it)
        if (BaseUiProxy* p = it->get()) p->resume();
}

// A non-empty list is not enough: a freed proxy stays in it as an empty handle until a close of
// that type sweeps it out.
bool MrUi::isOpenType(std::type_index type) const {
    const ProxyList* list = listOf(type);
    return list && std::any_of(list->begin(), list->end(), [](const engine::Handle<BaseUiProxy>& h) { return bool(h); });
}

void MrUi::closeAll(UiLayer value, const std::vector<std::type_index>& excludes) {
    // Types by index: a screen's closing may open a screen of a new type, which joins the end.
    for (size_t i = 0; i < cachedUiProxyMap.size(); ++i) {
        // Copied, not referenced: a close below may grow the map and move its entries.
        const std::type_index type = cachedUiProxyMap[i].first;
        if (std::find(excludes.begin(), excludes.end(), type) != excludes.end()) continue;
        const auto proxies = snapshot(type);
        for (auto it = proxies.rbegin(); it != proxies.rend(); ++it) {
            BaseUiProxy* p = it->get();
            // Every bit of the screen's layer must be in value: with Normal | NormalAlert, a
            // System screen stays open.
            if (p && (p->uiLayer & value) == p->uiLayer) p->close();
        }
    }
}

// --- mask ----------------------------------------------------------------------------------

void MrUi::setMaskCounnter(int value) {
    // With one screen closing while another opens the count goes 0, 1, 2, then 1 at the first
    // finish, where the mask stays up, and 0 at the second, where it hides. Without a mask node
    // only the count is kept.
    _maskCounter = value;
    if (engine::Node* mask = objMask.get()) mask->setActive(value > 0);
}

void MrUi::maskCounterIncrease(BaseUiProxy*) { setMaskCounnter(maskCounnter() + 1); }

void MrUi::maskCounterDecrease(BaseUiProxy*) { setMaskCounnter(maskCounnter() - 1); }
