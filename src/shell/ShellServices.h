#pragma once
// ShellServices: the process-wide objects every screen of the app relies on — the account
// client, the confirm dialog, the busy overlay and the screen-awake policy — made once by
// whichever screen opens first (the boot screen, or a screen started with --scene).
namespace carrom {

void EnsureShellServices();

}  // namespace carrom
