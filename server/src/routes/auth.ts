// Auth service paths under /auth/v1 (the Supabase Auth REST subset the client calls).
import express, { type Request } from "express";
import type { AppContext } from "../context.js";
import { route } from "../http/errors.js";
import { bearerToken, safeEqual } from "../http/middleware.js";
import { authError } from "../auth/service.js";
import { smallJson } from "../http/bodyLimits.js";

const body = (req: Request): Record<string, unknown> =>
  req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : {};

export function authRouter(ctx: AppContext): express.Router {
  const r = express.Router();
  const auth = ctx.services.auth;
  const s = ctx.settings;

  r.use(
    route(async (req, res, next) => {
      const key = req.get("apikey") ?? "";
      if (!key || !safeEqual(key, s.anonKey)) {
        res.status(401).json({ message: key ? "Invalid API key" : "No API key found in request" });
        return;
      }
      const wait = await auth.limiter.take({ key: `auth-ip:${req.ip}`, max: s.authMaxPerWindow, windowSeconds: s.authWindowSeconds });
      if (wait > 0) {
        res.setHeader("Retry-After", String(wait));
        throw authError(429, "over_request_rate_limit", "Request rate limit reached");
      }
      next();
    }),
  );
  r.use(smallJson());

  r.post("/signup", route(async (req, res) => res.json(await auth.signup(body(req), req.ip ?? ""))));
  r.post("/verify", route(async (req, res) => res.json(await auth.verify(body(req)))));
  r.post("/resend", route(async (req, res) => res.json(await auth.resend(body(req), req.ip ?? ""))));
  r.post("/otp", route(async (req, res) => res.json(await auth.otp(body(req), req.ip ?? ""))));
  r.post(
    "/token",
    route(async (req, res) => {
      const grant = req.query.grant_type;
      if (grant === "password") return res.json(await auth.passwordGrant(body(req), req.ip ?? ""));
      if (grant === "refresh_token") return res.json(auth.refreshGrant(body(req)));
      throw authError(400, "unsupported_grant_type", "Unsupported grant_type");
    }),
  );

  const userClaims = (req: Request) => {
    const claims = ctx.verifyAccessToken(bearerToken(req));
    if (!claims) throw authError(401, "bad_jwt", "invalid JWT: unable to verify the token or it has expired");
    return claims;
  };
  r.get("/user", route((req, res) => res.json(auth.getUser(userClaims(req)))));
  r.put("/user", route(async (req, res) => res.json(await auth.updateUser(userClaims(req), body(req)))));

  r.use((_req, _res, next) => next(authError(404, "not_found", "Not found")));
  return r;
}
