#pragma once
// A small physics scene for tests: coins, walls and a recorder of what each object hears.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom::test {

// Records the contact reports delivered to its object.
class ContactRecorder : public Component {
public:
    std::vector<Collision2D> collisions;
    std::vector<Collider2D*> triggers;
    std::function<void(const Collision2D&)> onCollision;

    void OnCollisionEnter2D(const Collision2D& c) override {
        collisions.push_back(c);
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter2D(Collider2D* other) override { triggers.push_back(other); }
};

struct Coin {
    GameObject* object;
    Rigidbody2D* body;
    CircleCollider2D* collider;
    ContactRecorder* recorder;
};

struct Wall {
    GameObject* object;
    BoxCollider2D* collider;
    ContactRecorder* recorder;
};

class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Physics2D::SetGravity({0, 0});
    }
    void TearDown() override { Engine::Get().Reset(); }

    static void Frames(int count) {
        for (int i = 0; i < count; ++i) Engine::Get().Frame(0.02);
    }

    // An undamped coin, so the velocity at impact is exactly the launch velocity. Objects
    // are configured while inactive, so each body is built once with its final settings.
    static Coin MakeCoin(const std::string& name, Vector2 position, float radius = 0.31f,
                         Vector2 velocity = {}, float restitution = 0.8f) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        g->transform().SetPosition(position);
        auto* rb = g->AddComponent<Rigidbody2D>();
        auto* c = g->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetRestitution(restitution);
        rb->SetVelocity(velocity);
        auto* recorder = g->AddComponent<ContactRecorder>();
        g->SetActive(true);
        return {g, rb, c, recorder};
    }

    static Wall MakeWall(const std::string& name, Vector2 center, Vector2 size, float restitution = 0.8f) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        g->transform().SetPosition(center);
        auto* c = g->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetRestitution(restitution);
        auto* recorder = g->AddComponent<ContactRecorder>();
        g->SetActive(true);
        return {g, c, recorder};
    }
};

}  // namespace carrom::test
