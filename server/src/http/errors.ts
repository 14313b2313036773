// Error bodies and the async route wrapper.
import type { NextFunction, Request, RequestHandler, Response } from "express";

/** A refusal with a status and a JSON body; `error` carries the text the client shows. */
export class HttpError extends Error {
  constructor(
    public status: number,
    message: string,
    public extra: Record<string, unknown> = {},
    /** Auth-service style body ({code, error_code, msg}) instead of {error}. */
    public authStyle = false,
    public errorCode = "",
  ) {
    super(message);
  }
  body(): Record<string, unknown> {
    if (this.authStyle) return { code: this.status, error_code: this.errorCode, msg: this.message, ...this.extra };
    return { error: this.message, ...this.extra };
  }
}

export const fail = (status: number, message: string, extra: Record<string, unknown> = {}) =>
  new HttpError(status, message, extra);

type Handler = (req: Request, res: Response, next: NextFunction) => unknown;

/** Lets a handler throw HttpError or return a promise. */
export function route(fn: Handler): RequestHandler {
  return (req, res, next) => {
    try {
      const r = fn(req, res, next);
      if (r && typeof (r as Promise<unknown>).then === "function") (r as Promise<unknown>).catch(next);
    } catch (e) {
      next(e);
    }
  };
}
