// The admin API under /admin, behind the admin token.
import express from "express";
import type { AppContext } from "../context.js";
import { requireAdmin } from "../http/middleware.js";

export function adminRouter(ctx: AppContext): express.Router {
  const r = express.Router();
  r.use(requireAdmin(ctx));
  return r;
}
