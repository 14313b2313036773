// Credential checks: the user's access token and the admin token.
import crypto from "node:crypto";
import type { NextFunction, Request, Response } from "express";
import type { AppContext } from "../context.js";
import type { AccessClaims } from "../auth/jwt.js";

declare global {
  // eslint-disable-next-line @typescript-eslint/no-namespace
  namespace Express {
    interface Request {
      auth?: AccessClaims;
    }
  }
}

export function bearerToken(req: Request): string {
  const h = req.get("authorization") ?? "";
  const m = /^Bearer\s+(.+)$/i.exec(h.trim());
  return m ? m[1].trim() : "";
}

/** Refuses with 401 unless the request carries a valid access token; sets req.auth. */
export function requireUser(ctx: AppContext) {
  return (req: Request, res: Response, next: NextFunction) => {
    const token = bearerToken(req);
    const claims = token ? ctx.verifyAccessToken(token) : null;
    if (!claims) {
      res.status(401).json({ error: token ? "Invalid or expired token" : "Not authenticated" });
      return;
    }
    req.auth = claims;
    next();
  };
}

export function safeEqual(a: string, b: string): boolean {
  const x = crypto.createHash("sha256").update(a).digest();
  const y = crypto.createHash("sha256").update(b).digest();
  return crypto.timingSafeEqual(x, y) && a.length === b.length;
}

export function requireAdmin(ctx: AppContext) {
  return (req: Request, res: Response, next: NextFunction) => {
    const token = bearerToken(req);
    if (!token || !safeEqual(token, ctx.adminToken)) {
      res.status(401).json({ error: "Admin token required" });
      return;
    }
    next();
  };
}
