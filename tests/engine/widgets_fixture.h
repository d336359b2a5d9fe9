/*
 * Builds an empty world over test services and gives short ways to add objects with rects,
 * canvases and a camera. Nothing moves by itself: pointer events wait in the world's input until
 * Dispatch hands them out, and Step advances physics by fixed steps.
 */
#pragma once
// A bare world for the widget, input, physics and media tests.
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/WorldImpl.h"

#include <gtest/gtest.h>

#include <string>

struct Stage {
    // Must stay declared before world, which is built from ts.services, as members are initialised
    // in declaration order.
    td::TestServices ts;
    td::World world{ts.services};

    td::GameObject* Ui(const std::string& name, td::GameObject* parent, td::Rect r) {
        td::GameObject* o = world.Create(name, parent);
        o->AddComponent<td::RectTransform>()->rect = r;
        return o;
    }
    td::Canvas* MakeCanvas(const std::string& name, int order, td::GameObject* parent = nullptr) {
        td::GameObject* o = Ui(name, parent, {0, 0, td::kCanvasWidth, td::kCanvasHeight});
        auto* c = o->AddComponent<td::Canvas>();
        c->sortingOrder = order;
        return c;
    }
    // A camera at the origin showing 10 world units of height.
    td::Camera* MakeCamera() {
        td::GameObject* o = world.Create("Main Camera");
        o->localPosition = {0, 0, -10};
        return o->AddComponent<td::Camera>();
    }
    void Dispatch() { td::DispatchInput(world, world.impl().input); }
    void Tap(int id, td::Vec2 p) {
        world.PointerDown(id, p);
        world.PointerUp(id, p);
        Dispatch();
    }
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.impl().physics.Step(td::World::kFixedStep);
    }
};
