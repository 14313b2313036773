// The game REST API: the public reads first, then everything behind the user's access token.
import fs from "node:fs";
import express, { type Request } from "express";
import type { AppContext } from "../context.js";
import { fail, route } from "../http/errors.js";
import { requireUser } from "../http/middleware.js";
import { smallJson, uploadJson } from "../http/bodyLimits.js";
import { normalizePhone } from "../auth/service.js";
import { MAX_NAME_LENGTH, type UserRow } from "../services/accounts.js";

const body = (req: Request): Record<string, unknown> =>
  req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : {};

const queryText = (req: Request, key: string): string => {
  const v = req.query[key];
  return typeof v === "string" ? v : "";
};

export const requestOrigin = (ctx: AppContext, req: Request) => ctx.origin(`${req.protocol}://${req.get("host")}`);

export function apiRouter(ctx: AppContext): express.Router {
  const r = express.Router();
  const { accounts, wallet, friends, strikers, cashier, content, rooms, images, devices, auth } = ctx.services;
  const origin = (req: Request) => requestOrigin(ctx, req);
  const me = (req: Request) => accounts.require(req.auth!.sub);

  // --- public ---
  r.get("/health", (_req, res) => res.json({ ok: true }));

  r.get(
    "/users/phone-registered",
    route(async (req, res) => {
      // Each answer tells whether a number has an account: limited per address against harvesting.
      const wait = await auth.limiter.take({ key: `phone-lookup:${req.ip}`, max: ctx.settings.phoneLookupsPerMinute, windowSeconds: 60 });
      if (wait > 0) {
        res.setHeader("Retry-After", String(wait));
        return res.status(429).json({ error: "Too many requests: try again later" });
      }
      // No account can hold a malformed number; a refusal here would read as "server unreachable" to the client,
      // while the sign-up that follows names the real problem.
      let phone: string;
      try {
        phone = normalizePhone(queryText(req, "phone"));
      } catch {
        return res.json({ registered: false });
      }
      res.json({ registered: auth.isPhoneRegistered(phone) });
    }),
  );

  r.get("/users/available", (req, res) => {
    const problem = accounts.usernameProblem(queryText(req, "username"));
    res.json({ available: problem === null, error: problem ?? "" });
  });

  r.get("/app-config", (_req, res) => res.json(content.appConfig()));
  r.get("/announcement/active", (req, res) => res.json(content.activeAnnouncement(origin(req))));
  r.get("/welcome-banner/active", (req, res) => res.json(content.activeBanner(origin(req))));

  r.get("/images/:id", (req, res) => {
    const img = images.get(req.params.id);
    if (!img || !fs.existsSync(img.path)) {
      res.status(404).json({ error: "Image not found" });
      return;
    }
    res.setHeader("Content-Type", img.content_type);
    res.setHeader("Cache-Control", "public, max-age=31536000, immutable");
    res.setHeader("X-Content-Type-Options", "nosniff");
    fs.createReadStream(img.path).pipe(res);
  });

  if (ctx.settings.devSms) {
    r.get(
      "/dev/sms",
      route(async (req, res) => {
        const phone = queryText(req, "phone").trim().replace(/^(?!\+)/, "+");
        const code = await ctx.sms.latest?.(phone);
        if (!code) res.status(404).json({ error: "No code sent to this number" });
        else res.json({ phone, code });
      }),
    );
  }

  // --- everything below needs the player's access token ---
  r.use(requireUser(ctx));
  // Bodies are read only now that the caller is known, and pictures only where a route takes one.
  r.use(["/users/me/avatar", "/invoices"], uploadJson());
  r.use(smallJson());

  // users
  r.get("/users/me", route((req, res) => res.json(accounts.profile(me(req), origin(req)))));

  r.post(
    "/users",
    route((req, res) => {
      const b = body(req);
      const username = typeof b.username === "string" ? b.username : "";
      const referral = typeof b.referralCode === "string" ? b.referralCode : "";
      // The client retries when an answer is lost; a retry that finds its own profile under the same name succeeded.
      const own = accounts.get(req.auth!.sub);
      if (own && own.username === username) return res.json(accounts.profile(own, origin(req)));
      res.status(201).json(accounts.profile(accounts.create(req.auth!.sub, username, referral), origin(req)));
    }),
  );

  r.patch(
    "/users/me",
    route((req, res) => {
      const b = body(req);
      const u = me(req);
      const name = (k: string, current: string) => {
        if (b[k] === undefined || b[k] === null) return current;
        if (typeof b[k] !== "string") throw fail(400, `${k} must be text`);
        const v = (b[k] as string).trim();
        // Control characters (NUL among them) and bidirectional overrides would let a name hide or reorder text.
        if (/[\p{Cc}\u200e\u200f\u061c\u202a-\u202e\u2066-\u2069]/u.test(v)) throw fail(400, `${k} contains characters that are not allowed`);
        if (v.length > MAX_NAME_LENGTH) throw fail(400, `${k} is limited to ${MAX_NAME_LENGTH} characters`);
        return v;
      };
      const updated = accounts.setNames(u.id, name("firstName", u.first_name), name("lastName", u.last_name));
      res.json(accounts.profile(updated, origin(req)));
    }),
  );

  r.post(
    "/users/me/avatar",
    route((req, res) => {
      const u = me(req);
      const b = body(req);
      const id = images.storeBase64(u.id, "avatar", b.contentType, b.data);
      res.json(accounts.profile(accounts.setAvatar(u.id, id), origin(req)));
    }),
  );

  r.get(
    "/users/me/session-status",
    route(async (req, res) => {
      const u = me(req);
      res.json({ blocked: await devices.isBlocked(u.id, queryText(req, "deviceId")) });
    }),
  );

  r.get("/users/me/referrals", route((req, res) => res.json(accounts.referralSummary(me(req).id))));

  r.post(
    "/users/me/deactivate",
    route((req, res) => {
      accounts.deactivate(me(req).id);
      res.json({ ok: true });
    }),
  );

  // rooms
  r.get(
    "/rooms",
    route((req, res) => {
      const u = accounts.get(req.auth!.sub);
      const list = rooms.list();
      if (!u) return res.json({ rooms: list });
      const w = wallet.get(u.id);
      res.json({ wallet: { coins: w.coins, gems: w.gems, lockedCoins: w.lockedCoins }, rooms: list });
    }),
  );

  // withdrawals and bank details
  r.get("/withdrawals", route((req, res) => res.json({ rows: cashier.withdrawalsOf(me(req).id) })));
  r.post("/withdrawals", route((req, res) => res.status(201).json(cashier.requestWithdrawal(me(req).id, body(req).amount))));
  r.get("/bank-details", route((req, res) => res.json(cashier.bankStatus(me(req).id))));
  r.post("/bank-details", route((req, res) => res.status(201).json(cashier.submitBankDetails(me(req).id, body(req)))));

  // invoices
  r.get("/invoices", route((req, res) => res.json({ rows: cashier.invoicesOf(me(req).id, origin(req)) })));
  r.post("/invoices", route((req, res) => res.status(201).json(cashier.uploadInvoice(me(req).id, body(req), origin(req)))));

  // friends
  const friendDto = (u: UserRow, o: string) => ({
    id: u.id,
    username: u.username,
    avatarUrl: accounts.avatarUrl(u, o),
    level: u.level,
    elo: u.elo,
    coins: Math.max(0, u.coins - u.locked_coins),
  });

  r.get(
    "/friends",
    route((req, res) => {
      const u = me(req);
      const o = origin(req);
      res.json({
        friendCode: u.friend_code,
        friends: friends.friendsOf(u.id).map((f) => friendDto(f, o)),
        pendingIncomingCount: friends.incomingCount(u.id),
      });
    }),
  );

  r.get(
    "/friends/requests",
    route((req, res) => {
      const o = origin(req);
      res.json({
        requests: friends.incoming(me(req).id).map((x) => ({ requestId: x.requestId, from: friendDto(x, o), createdAt: x.createdAt })),
      });
    }),
  );

  r.get(
    "/friends/requests/sent",
    route((req, res) => {
      const o = origin(req);
      res.json({
        requests: friends.outgoing(me(req).id).map((x) => ({ requestId: x.requestId, to: friendDto(x, o), createdAt: x.createdAt })),
      });
    }),
  );

  r.get(
    "/friends/search",
    route((req, res) => {
      const u = me(req);
      const o = origin(req);
      const q = queryText(req, "q");
      if (q.length > 64) throw fail(400, "Search text is too long");
      res.json({
        results: friends.search(u.id, q).map((x) => ({
          id: x.id,
          username: x.username,
          avatarUrl: accounts.avatarUrl(x, o),
          elo: x.elo,
          level: x.level,
          relationship: friends.relationship(u.id, x.id),
        })),
      });
    }),
  );

  r.post(
    "/friends/requests",
    route((req, res) => {
      const u = me(req);
      const b = body(req);
      let target: UserRow | undefined;
      if (typeof b.username === "string" && b.username.trim()) target = accounts.byUsername(b.username.trim());
      else if (typeof b.code === "string" && b.code.trim()) {
        target = accounts.byFriendCode(b.code);
        if (!target) throw fail(404, "No player has that friend code");
      } else throw fail(400, "Give a username or a friend code");
      res.status(201).json(friends.sendRequest(u.id, target));
    }),
  );

  r.post("/friends/requests/:id/accept", route((req, res) => {
    friends.accept(me(req).id, req.params.id);
    res.json({ ok: true });
  }));
  r.post("/friends/requests/:id/decline", route((req, res) => {
    friends.decline(me(req).id, req.params.id);
    res.json({ ok: true });
  }));
  r.delete("/friends/requests/:id", route((req, res) => {
    friends.cancel(me(req).id, req.params.id);
    res.json({ ok: true });
  }));
  r.delete("/friends/:userId", route((req, res) => {
    friends.remove(me(req).id, req.params.userId);
    res.json({ ok: true });
  }));

  // strikers
  r.get("/strikers", route((req, res) => res.json({ strikers: strikers.list(me(req).id) })));

  r.post(
    "/strikers/:code/purchase",
    route((req, res) => {
      const u = me(req);
      strikers.purchase(u.id, req.params.code);
      const w = wallet.get(u.id);
      res.json({ ok: true, wallet: { coins: w.coins, gems: w.gems, lockedCoins: w.lockedCoins }, strikers: strikers.list(u.id) });
    }),
  );

  r.post(
    "/strikers/:code/equip",
    route((req, res) => {
      const u = me(req);
      strikers.equip(u.id, req.params.code);
      res.json({ ok: true, strikers: strikers.list(u.id) });
    }),
  );

  r.use((_req, res) => {
    res.status(404).json({ error: "Not found" });
  });
  return r;
}
