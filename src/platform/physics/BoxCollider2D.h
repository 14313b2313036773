#pragma once
// BoxCollider2D: a rectangle centred on the offset, its size scaled per axis with the object.
#include "platform/physics/Collider2D.h"

namespace carrom {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return _size; }  // full width and height, object units
    void SetSize(Vector2 size);

protected:
    b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def, Vector2 center, float angleRadians,
                             Vector2 scale) override;

private:
    Vector2 _size{1, 1};
};

}  // namespace carrom
