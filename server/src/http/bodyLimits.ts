// Request bodies are capped before anything reads them, on every route of the port (the framework's
// matchmaking routes included, which read their bodies whole), and JSON is parsed only where a route takes it.
import type http from "node:http";
import express from "express";

/** Matchmaking options are a few short strings. */
export const MATCHMAKE_BODY_LIMIT = 16 * 1024;
/** Any JSON action of the API. */
export const SMALL_BODY_LIMIT = 64 * 1024;
/** An 8 MiB picture in Base64 plus the rest of the record. */
export const UPLOAD_BODY_LIMIT = 12 * 1024 * 1024;

/** The routes that take a picture, all behind a user's or the admin's token. */
const UPLOAD_ROUTES = new Set(["/users/me/avatar", "/invoices", "/admin/announcement", "/admin/welcome-banner"]);

export function bodyLimitFor(path: string): number {
  if (path.startsWith("/matchmake/")) return MATCHMAKE_BODY_LIMIT;
  return UPLOAD_ROUTES.has(path) ? UPLOAD_BODY_LIMIT : SMALL_BODY_LIMIT;
}

function refuse(res: http.ServerResponse, status: number, error: string): void {
  res.writeHead(status, { "Content-Type": "application/json", Connection: "close" });
  res.end(JSON.stringify({ error }));
}

/**
 * Puts the cap in front of every request handler of the server: a body must declare its length (the
 * HTTP parser then delivers no more than that), and the length must fit the route. Call it after every
 * handler is attached.
 */
export function capRequestBodies(server: http.Server): void {
  const handlers = server.listeners("request") as ((req: http.IncomingMessage, res: http.ServerResponse) => void)[];
  server.removeAllListeners("request");
  server.on("request", (req: http.IncomingMessage, res: http.ServerResponse) => {
    const chunked = req.headers["transfer-encoding"] !== undefined;
    const length = Number(req.headers["content-length"] ?? 0);
    if (chunked) return refuse(res, 411, "A request body must declare its Content-Length");
    // The framework reads the caller's address from these headers first: only the socket's counts here.
    delete req.headers["x-forwarded-for"];
    delete req.headers["x-client-ip"];
    req.headers["x-real-ip"] = req.socket.remoteAddress ?? "";
    const path = (req.url ?? "/").split("?")[0];
    if (!Number.isFinite(length) || length > bodyLimitFor(path)) return refuse(res, 413, "Request body too large");
    for (const h of handlers) h.call(server, req, res);
  });
}

/** JSON bodies of ordinary routes. */
export const smallJson = () => express.json({ limit: SMALL_BODY_LIMIT, strict: false });
/** JSON bodies of the upload routes; mount it after the route's credential check. */
export const uploadJson = () => express.json({ limit: UPLOAD_BODY_LIMIT, strict: false });
