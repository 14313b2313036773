// The game REST API: public reads first, then everything behind the user's access token.
import express from "express";
import type { AppContext } from "../context.js";
import { requireUser } from "../http/middleware.js";

export function apiRouter(ctx: AppContext): express.Router {
  const r = express.Router();
  r.get("/health", (_req, res) => res.json({ ok: true }));
  r.use(requireUser(ctx));
  return r;
}
