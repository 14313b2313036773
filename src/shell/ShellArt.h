#pragma once
// ShellArt: the pictures the shell's screens share, from the game's art.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace carrom {

class GameObject;
class Image;

namespace ShellArt {

std::shared_ptr<Sprite> Get(const char* name);
// A busy spinner: three quarters of a ring in the accent colour; turn it with a UISpinner.
Image* Spinner(GameObject* parent, const std::string& name, Vector2 at, float size);
// The screen's backdrop: the table cloth with a dark wash, behind everything on `canvas`.
void Backdrop(GameObject* canvas);

}  // namespace ShellArt
}  // namespace carrom
