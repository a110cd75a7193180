// UiRewardFlight: coins or diamonds flying to a counter. The holder node's images (cloned up to
// count) start scattered around the start node, each at a random size, and fly to the end node
// over a random time, each hiding when it lands; the caller waits out the longest flight before it
// counts the counter up:
//   const float longest = UiRewardFlight{.screen = node(), .holder = conn, .from = start, .to = end,
//                                        .count = 20, .spread = 50, .minScale = 0.6f, .longestTime = 1}
//                             .launch();
#pragma once

namespace engine {
class Node;
}

struct UiRewardFlight {
    // The screen whose units the scatter is measured in.
    engine::Node* screen = nullptr;
    // The node whose image children fly.
    engine::Node* holder = nullptr;
    engine::Node* from = nullptr;
    engine::Node* to = nullptr;
    int count = 0;
    // How far from the start node an image may start, on each axis.
    float spread = 0.0f;
    // The smallest size of an image; the largest is 1.
    float minScale = 1.0f;
    // The longest flight; the shortest is half of it.
    float longestTime = 0.0f;

    // Sends the images off and returns the longest flight time; 0 (nothing flies) when a node is
    // missing or the holder has no component to clone the images under. An image still in the air
    // from an earlier flight is taken over.
    float launch() const;
};
