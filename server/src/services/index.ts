// The services that routes and rooms call; each owns its tables.
import type { AppContext } from "../context.js";
import { AuthService } from "../auth/service.js";
import { WalletService } from "./wallet.js";
import { AccountService } from "./accounts.js";
import { FriendService } from "./friends.js";
import { DeviceSessions } from "./sessions.js";
import { ImageService } from "./images.js";
import { RoomCatalogue } from "./catalogue.js";
import { StrikerService } from "./strikers.js";
import { CashierService } from "./cashier.js";
import { ContentService } from "./content.js";

export interface Services {
  auth: AuthService;
  wallet: WalletService;
  accounts: AccountService;
  friends: FriendService;
  devices: DeviceSessions;
  images: ImageService;
  rooms: RoomCatalogue;
  strikers: StrikerService;
  cashier: CashierService;
  content: ContentService;
}

export function createServices(ctx: AppContext): Services {
  const wallet = new WalletService(ctx.db, ctx.settings.instanceId);
  const accounts = new AccountService(ctx, wallet);
  return {
    auth: new AuthService(ctx),
    wallet,
    accounts,
    friends: new FriendService(ctx),
    devices: new DeviceSessions(ctx.presence),
    images: new ImageService(ctx),
    rooms: new RoomCatalogue(ctx.db),
    strikers: new StrikerService(ctx, accounts, wallet),
    cashier: new CashierService(ctx, accounts, wallet),
    content: new ContentService(ctx),
  };
}
