#pragma once
// Screen: the size of the drawable area in pixels, kept current by the render module
// (the window's size; 540 x 960 until a backend reports otherwise).
namespace carrom {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static void Set(int w, int h) {
        width = w > 0 ? w : 1;
        height = h > 0 ? h : 1;
    }
};

}  // namespace carrom
