// The services that routes and rooms call; each owns its tables.
import type { AppContext } from "../context.js";
import { AuthService } from "../auth/service.js";
import { WalletService } from "./wallet.js";
import { AccountService } from "./accounts.js";
import { FriendService } from "./friends.js";
import { DeviceSessions } from "./sessions.js";
import { ImageService } from "./images.js";

export interface Services {
  auth: AuthService;
  wallet: WalletService;
  accounts: AccountService;
  friends: FriendService;
  devices: DeviceSessions;
  images: ImageService;
}

export function createServices(ctx: AppContext): Services {
  const wallet = new WalletService(ctx.db);
  return {
    auth: new AuthService(ctx),
    wallet,
    accounts: new AccountService(ctx, wallet),
    friends: new FriendService(ctx),
    devices: new DeviceSessions(),
    images: new ImageService(ctx),
  };
}
