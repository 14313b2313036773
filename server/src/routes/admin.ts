// The admin API under /admin, behind the admin token.
import express, { type Request } from "express";
import type { AppContext } from "../context.js";
import { HttpError, fail, route } from "../http/errors.js";
import { requireAdmin } from "../http/middleware.js";
import { smallJson, uploadJson } from "../http/bodyLimits.js";
import { requestOrigin } from "./api.js";
import type { UserRow } from "../services/accounts.js";

const body = (req: Request): Record<string, unknown> =>
  req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : {};

const statusQuery = (req: Request): string => {
  const s = typeof req.query.status === "string" ? req.query.status.toUpperCase() : "";
  if (s && !["PENDING", "APPROVED", "REJECTED"].includes(s)) throw fail(400, "status must be PENDING, APPROVED or REJECTED");
  return s;
};

export function adminRouter(ctx: AppContext): express.Router {
  const r = express.Router();
  const { cashier, content, accounts, wallet } = ctx.services;
  const origin = (req: Request) => requestOrigin(ctx, req);
  // The admin API is for the operator's tools, never for a browser page of another origin.
  r.use((_req, res, next) => {
    for (const h of res.getHeaderNames()) if (h.startsWith("access-control-")) res.removeHeader(h);
    next();
  });
  r.use(requireAdmin(ctx));
  r.use(["/announcement", "/welcome-banner"], uploadJson());
  r.use(smallJson());

  // withdrawals
  r.get("/withdrawals", route((req, res) => res.json({ rows: cashier.listWithdrawals(statusQuery(req)) })));
  r.post("/withdrawals/:id/approve", route((req, res) => res.json(cashier.approveWithdrawal(req.params.id, body(req).cashAmount))));
  r.post("/withdrawals/:id/reject", route((req, res) => res.json(cashier.rejectWithdrawal(req.params.id, body(req).reason))));

  // invoices
  r.get("/invoices", route((req, res) => res.json({ rows: cashier.listInvoices(statusQuery(req), origin(req)) })));
  r.post("/invoices/:id/approve", route((req, res) => res.json(cashier.approveInvoice(req.params.id, body(req).coins, origin(req)))));
  r.post("/invoices/:id/reject", route((req, res) => res.json(cashier.rejectInvoice(req.params.id, body(req).reason, origin(req)))));

  // bank-detail changes
  r.get("/bank-details", route((req, res) => res.json({ rows: cashier.listBankRequests(statusQuery(req)) })));
  r.post("/bank-details/:id/approve", route((req, res) => res.json(cashier.approveBankDetails(req.params.id))));
  r.post("/bank-details/:id/reject", route((req, res) => res.json(cashier.rejectBankDetails(req.params.id, body(req).reason))));

  // app configuration and maintenance
  r.get("/app-config", (_req, res) => res.json(content.appConfig()));
  r.put("/app-config", route((req, res) => res.json(content.updateAppConfig(body(req)))));
  r.post(
    "/maintenance",
    route((req, res) => {
      const b = body(req);
      const on = b.maintenanceMode ?? b.on;
      if (typeof on !== "boolean") throw fail(400, "maintenanceMode must be true or false");
      const patch: Record<string, unknown> = { maintenanceMode: on };
      const message = b.maintenanceMessage ?? b.message;
      if (message !== undefined) patch.maintenanceMessage = message;
      res.json(content.updateAppConfig(patch));
    }),
  );

  // announcements and welcome banners
  r.post("/announcement", route((req, res) => res.status(201).json(content.publishAnnouncement(body(req), origin(req)))));
  r.delete("/announcement", (_req, res) => {
    content.clearAnnouncement();
    res.json({ ok: true });
  });
  r.post("/welcome-banner", route((req, res) => res.status(201).json(content.publishBanner(body(req), origin(req)))));
  r.delete("/welcome-banner", (_req, res) => {
    content.clearBanner();
    res.json({ ok: true });
  });

  // players
  const player = (key: string): UserRow => {
    const u = accounts.get(key) ?? accounts.byUsername(key);
    if (!u) throw new HttpError(404, "Player not found");
    return u;
  };
  r.get("/users/:key", route((req, res) => res.json(accounts.profile(player(req.params.key), origin(req)))));
  r.post(
    "/users/:key/credit",
    route((req, res) => {
      const u = player(req.params.key);
      const b = body(req);
      const amount = (k: string) => {
        const v = b[k] ?? 0;
        if (typeof v !== "number" || !Number.isInteger(v) || v < 0 || v > 1_000_000_000) throw fail(400, `${k} must be a whole number of at least 0`);
        return v;
      };
      const w = wallet.credit(u.id, { coins: amount("coins"), gems: amount("gems") }, "admin_credit", typeof b.note === "string" ? b.note.slice(0, 200) : "");
      ctx.events.emit("wallet", u.id);
      res.json(w);
    }),
  );

  r.use((_req, res) => {
    res.status(404).json({ error: "Not found" });
  });
  return r;
}
