// MrUi: the UI manager. It opens, closes, pauses and resumes screens by their proxy type, keeps the
// list of open screens of each type, places each screen under the root of one of four layers, and
// counts the transitions under way (opening, closing, pausing, resuming) so that an input mask is
// shown exactly while any of them runs. A persistent singleton placed in the first scene, where its
// scene references (layer roots, mask, UI camera) are set: UiRootBuilder::build makes that part.
//
// The game's pattern for two alternating main screens: the one leaving calls pause<T>() on its own
// type, then the other type is resumed with resume<U>() if isOpen<U>(), else opened on Normal.
// Opening never pauses or hides the screens already open.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/IAliveSingleton.h"
#include "core/ScreenEvent.h"
#include "core/TypeName.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/ui/UiCamera.h"
#include "ui/BaseUiProxy.h"
#include "ui/UiLayer.h"

class MrUi : public IAliveSingleton<MrUi> {
public:
    static constexpr const char* EVENT_UI_OPEN_START = ScreenEvent::EVENT_UI_OPEN_START;
    static constexpr const char* EVENT_UI_OPEN_FINISH = ScreenEvent::EVENT_UI_OPEN_FINISH;
    static constexpr const char* EVENT_UI_CLOSE_START = ScreenEvent::EVENT_UI_CLOSE_START;
    static constexpr const char* EVENT_UI_CLOSE_FINISH = ScreenEvent::EVENT_UI_CLOSE_FINISH;
    static constexpr const char* EVENT_UI_RESUME_START = ScreenEvent::EVENT_UI_RESUME_START;
    static constexpr const char* EVENT_UI_RESUME_FINISH = ScreenEvent::EVENT_UI_RESUME_FINISH;
    static constexpr const char* EVENT_UI_PAUSE_START = ScreenEvent::EVENT_UI_PAUSE_START;
    static constexpr const char* EVENT_UI_PAUSE_FINISH = ScreenEvent::EVENT_UI_PAUSE_FINISH;

    using ProxyList = std::vector<engine::Handle<BaseUiProxy>>;

    // The camera that draws the UI: the aiming display turns world positions into screen points
    // through it.
    engine::Handle<engine::UiCamera> uiCamera;
    // Shown exactly while maskCounnter is above zero; it takes every tap meanwhile.
    engine::Handle<engine::Node> objMask;
    // The parents of each layer's screens; a missing one puts the screens under MrUi's own node.
    engine::Handle<engine::Node> objNormalRoot;
    engine::Handle<engine::Node> objNormalAlertRoot;
    engine::Handle<engine::Node> objSystemRoot;
    engine::Handle<engine::Node> objSystemAlertRoot;
    // Proxy type → its open proxies in the order of opening, the types in the order of their first
    // opening. An entry is made at a type's first opening and never removed; a list may be empty.
    // A proxy is listed from open until its closing is requested.
    std::vector<std::pair<std::type_index, ProxyList>> cachedUiProxyMap;

    MrUi() = default;
    MrUi(const MrUi&) = delete;

    // Opens a new screen of proxy type T on layer (a mixed mask, ALL included, means Normal) and
    // returns its proxy at once, while its template is still loading.
    template <class T>
    T* open(UiLayer layer = UiLayer::Normal);
    // Close, pause or resume every open screen of type T, the most recently opened first.
    template <class T>
    void close() {
        closeType(typeid(T));
    }
    template <class T>
    void pause() {
        pauseType(typeid(T));
    }
    template <class T>
    void resume() {
        resumeType(typeid(T));
    }
    // Whether a screen of type T is listed (false from the moment its closing was requested).
    template <class T>
    bool isOpen() const {
        return isOpenType(typeid(T));
    }
    // The listed screens of type T, in the order of opening.
    template <class T>
    std::vector<T*> openProxies() const;

    // Closes every listed screen whose layer lies in value and whose type is not in excludes:
    // closeAll(UiLayer::Normal | UiLayer::NormalAlert, {typeid(UiGameStartProxy)}).
    void closeAll(UiLayer value, const std::vector<std::type_index>& excludes = {});

    // The number of transitions under way. Writing shows objMask when above zero, hides it otherwise.
    int maskCounnter() const { return _maskCounter; }
    void setMaskCounnter(int value);
    // +1 / -1 on maskCounnter; the proxy is not used.
    void maskCounterIncrease(BaseUiProxy* proxy);
    void maskCounterDecrease(BaseUiProxy* proxy);

    // The same by a type held at run time (what the templates above call).
    void closeType(std::type_index type);
    void pauseType(std::type_index type);
    void resumeType(std::type_index type);
    bool isOpenType(std::type_index type) const;
    // The list of a type, or nullptr before its first opening.
    const ProxyList* listOf(std::type_index type) const;

private:
    // The parent for a layer, and the layer a screen opened with it is stored with.
    engine::Node* rootFor(UiLayer layer, UiLayer& stored);
    engine::Node* createProxyNode(const std::string& name, engine::Node* parent);
    // Steps 3 to 6 of opening, once the T is on its node.
    void adopt(BaseUiProxy& proxy, std::type_index type, UiLayer stored);
    ProxyList& entry(std::type_index type);
    // A copy of a type's live proxies, for walks that close or pause them (their close callbacks
    // edit the list).
    std::vector<engine::Handle<BaseUiProxy>> snapshot(std::type_index type) const;

    int _maskCounter = 0;
};

template <class T>
T* MrUi::open(UiLayer layer) {
    static_assert(std::is_base_of_v<BaseUiProxy, T>, "MrUi opens screen proxies");
    UiLayer stored = UiLayer::Normal;
    engine::Node* parent = rootFor(layer, stored);
    T* proxy = createProxyNode(typeNameOf<T>(), parent)->template addComponent<T>();
    adopt(*proxy, typeid(T), stored);
    return proxy;
}

template <class T>
std::vector<T*> MrUi::openProxies() const {
    std::vector<T*> result;
    if (const ProxyList* list = listOf(typeid(T)))
        for (const auto& h : *list)
            if (BaseUiProxy* p = h.get()) result.push_back(static_cast<T*>(p));
    return result;
}
