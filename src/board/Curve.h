#pragma once
// Curve: the small shaping curves of the board's animations (ease-in-out, linear and
// constant), evaluated on 0..1.
#include <algorithm>

namespace carrom {

class Curve {
public:
    // Smooth start and stop from (0, 0) to (1, 1).
    static constexpr Curve EaseInOut() { return {Kind::EaseInOut, 0, 1}; }
    static constexpr Curve Linear(float from, float to) { return {Kind::Linear, from, to}; }
    static constexpr Curve Constant(float value) { return {Kind::Linear, value, value}; }

    float Evaluate(float t) const {
        t = std::clamp(t, 0.0f, 1.0f);
        if (_kind == Kind::EaseInOut) t = t * t * (3 - 2 * t);
        return _from + (_to - _from) * t;
    }

private:
    enum class Kind { EaseInOut, Linear };
    constexpr Curve(Kind kind, float from, float to) : _kind(kind), _from(from), _to(to) {}
    Kind _kind;
    float _from, _to;
};

}  // namespace carrom
