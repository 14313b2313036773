// Withdrawals, bank-detail changes and invoices: the requests a player files and an administrator decides.
import type { AppContext } from "../context.js";
import { HttpError, fail } from "../http/errors.js";
import type { AccountService } from "./accounts.js";
import type { WalletService } from "./wallet.js";
import { newId, nowIso } from "./util.js";

export type Decision = "PENDING" | "APPROVED" | "REJECTED";

interface WithdrawalRow {
  id: string;
  user_id: string;
  amount: number;
  cash_amount: number;
  status: Decision;
  reject_reason: string;
  lock_id: string | null;
  created_at: string;
  decided_at: string | null;
  bank_name: string;
  bank_branch: string;
  bank_account_number: string;
  bank_account_name: string;
}

interface BankRequestRow {
  id: string;
  user_id: string;
  bank_name: string;
  bank_branch: string;
  account_number: string;
  account_name: string;
  status: Decision;
  reject_reason: string;
  created_at: string;
  decided_at: string | null;
}

interface InvoiceRow {
  id: string;
  user_id: string;
  image_id: string;
  status: Decision;
  coins_awarded: number;
  reject_reason: string;
  created_at: string;
  decided_at: string | null;
}

export const MAX_TEXT = 100;
export const MAX_PENDING_INVOICES = 10;
export const MAX_WITHDRAWAL = 1_000_000_000;

const withdrawalDto = (w: WithdrawalRow) => ({
  id: w.id,
  amount: w.amount,
  approved: w.status === "APPROVED",
  cashAmount: w.cash_amount,
  rejected: w.status === "REJECTED",
  rejectReason: w.reject_reason,
  createdAt: w.created_at,
  status: w.status,
});

const bankRequestDto = (b: BankRequestRow) => ({
  id: b.id,
  bankName: b.bank_name,
  bankBranch: b.bank_branch,
  accountNumber: b.account_number,
  accountName: b.account_name,
  status: b.status,
  rejectReason: b.reject_reason,
  createdAt: b.created_at,
});

export class CashierService {
  private q;
  constructor(private ctx: AppContext, private accounts: AccountService, private wallet: WalletService) {
    const db = ctx.db;
    this.q = {
      insertWithdrawal: db.prepare(`INSERT INTO withdrawals (id, user_id, amount, status, lock_id, bank_name, bank_branch,
        bank_account_number, bank_account_name, created_at) VALUES (?, ?, ?, 'PENDING', ?, ?, ?, ?, ?, ?)`),
      withdrawal: db.prepare("SELECT * FROM withdrawals WHERE id = ?"),
      withdrawalsOf: db.prepare("SELECT * FROM withdrawals WHERE user_id = ? ORDER BY created_at DESC, rowid DESC"),
      withdrawalsByStatus: db.prepare("SELECT * FROM withdrawals WHERE (CAST(? AS TEXT) = '' OR status = ?) ORDER BY created_at DESC, rowid DESC LIMIT 500"),
      decideWithdrawal: db.prepare(`UPDATE withdrawals SET status = ?, cash_amount = ?, reject_reason = ?, decided_at = ?
        WHERE id = ? AND status = 'PENDING'`),
      insertBank: db.prepare(`INSERT INTO bank_detail_requests (id, user_id, bank_name, bank_branch, account_number, account_name,
        status, created_at) VALUES (?, ?, ?, ?, ?, ?, 'PENDING', ?)`),
      bankRequest: db.prepare("SELECT * FROM bank_detail_requests WHERE id = ?"),
      pendingBank: db.prepare("SELECT * FROM bank_detail_requests WHERE user_id = ? AND status = 'PENDING' ORDER BY created_at DESC LIMIT 1"),
      bankByStatus: db.prepare("SELECT * FROM bank_detail_requests WHERE (CAST(? AS TEXT) = '' OR status = ?) ORDER BY created_at DESC, rowid DESC LIMIT 500"),
      decideBank: db.prepare("UPDATE bank_detail_requests SET status = ?, reject_reason = ?, decided_at = ? WHERE id = ? AND status = 'PENDING'"),
      applyBank: db.prepare(`UPDATE users SET bank_name = ?, bank_branch = ?, bank_account_number = ?, bank_account_name = ?
        WHERE id = ?`),
      insertInvoice: db.prepare("INSERT INTO invoices (id, user_id, image_id, status, created_at) VALUES (?, ?, ?, 'PENDING', ?)"),
      invoice: db.prepare("SELECT * FROM invoices WHERE id = ?"),
      invoicesOf: db.prepare("SELECT * FROM invoices WHERE user_id = ? ORDER BY created_at DESC, rowid DESC"),
      invoicesByStatus: db.prepare("SELECT * FROM invoices WHERE (CAST(? AS TEXT) = '' OR status = ?) ORDER BY created_at DESC, rowid DESC LIMIT 500"),
      pendingInvoices: db.prepare("SELECT COUNT(*) AS n FROM invoices WHERE user_id = ? AND status = 'PENDING'"),
      decideInvoice: db.prepare("UPDATE invoices SET status = ?, coins_awarded = ?, reject_reason = ?, decided_at = ? WHERE id = ? AND status = 'PENDING'"),
    };
  }

  /** A decision that changed no row was taken meanwhile by another request. */
  private decided(changes: number, what: string): void {
    if (changes === 0) throw fail(409, `${what} already decided`);
  }

  // --- withdrawals ---

  private hasApprovedBank(u: { bank_name: string; bank_account_number: string }): boolean {
    return u.bank_name !== "" && u.bank_account_number !== "";
  }

  requestWithdrawal(userId: string, amount: unknown) {
    if (typeof amount !== "number" || !Number.isInteger(amount) || amount <= 0 || amount > MAX_WITHDRAWAL)
      throw fail(400, "Amount must be a positive whole number of coins");
    const min = this.ctx.settings.minBalanceAfterWithdraw;
    return this.ctx.db.transaction(() => {
      const u = this.accounts.require(userId);
      if (!this.hasApprovedBank(u)) throw fail(400, "Add approved bank details before withdrawing");
      const w = this.wallet.get(userId);
      if (amount > w.spendable) throw fail(400, `Not enough coins: you have ${w.spendable} spendable`);
      if (w.spendable - amount < min) throw fail(400, `Balance after withdrawal can't go below ${min} coins`);
      const id = newId();
      const lock = this.wallet.lock(userId, amount, "COINS", "withdrawal", id);
      this.q.insertWithdrawal.run(id, userId, amount, lock.id, u.bank_name, u.bank_branch, u.bank_account_number, u.bank_account_name, nowIso());
      return withdrawalDto(this.q.withdrawal.get(id) as WithdrawalRow);
    })();
  }

  withdrawalsOf(userId: string) {
    return (this.q.withdrawalsOf.all(userId) as WithdrawalRow[]).map(withdrawalDto);
  }

  listWithdrawals(status = "") {
    return (this.q.withdrawalsByStatus.all(status, status) as WithdrawalRow[]).map((w) => ({
      ...withdrawalDto(w),
      userId: w.user_id,
      username: this.accounts.get(w.user_id)?.username ?? "",
      bankName: w.bank_name,
      bankBranch: w.bank_branch,
      bankAccountNumber: w.bank_account_number,
      bankAccountName: w.bank_account_name,
    }));
  }

  private pendingWithdrawal(id: string): WithdrawalRow {
    const w = this.q.withdrawal.get(id) as WithdrawalRow | undefined;
    if (!w) throw new HttpError(404, "Withdrawal not found");
    if (w.status !== "PENDING") throw fail(409, `Withdrawal already ${w.status.toLowerCase()}`);
    return w;
  }

  /** Pays a withdrawal out: the held coins leave the wallet. The minimum balance is checked again. */
  approveWithdrawal(id: string, cashAmount?: unknown) {
    return this.ctx.db.transaction(() => {
      const w = this.pendingWithdrawal(id);
      const min = this.ctx.settings.minBalanceAfterWithdraw;
      const wallet = this.wallet.get(w.user_id);
      if (wallet.spendable < min)
        throw fail(409, `Balance after withdrawal would go below ${min} coins (spendable ${wallet.spendable})`);
      const cash =
        typeof cashAmount === "number" && Number.isFinite(cashAmount) && cashAmount >= 0
          ? cashAmount
          : Math.round(w.amount * this.ctx.settings.cashPerCoin * 100) / 100;
      // Decided first: a second decision made at the same moment by another process finds it taken.
      this.decided(this.q.decideWithdrawal.run("APPROVED", cash, "", nowIso(), id).changes, "Withdrawal");
      if (w.lock_id && !this.wallet.capture(w.lock_id, "withdrawal")) throw fail(409, "Withdrawal hold is missing");
      this.ctx.events.emit("wallet", w.user_id);
      return withdrawalDto(this.q.withdrawal.get(id) as WithdrawalRow);
    })();
  }

  rejectWithdrawal(id: string, reason: unknown) {
    return this.ctx.db.transaction(() => {
      const w = this.pendingWithdrawal(id);
      this.decided(this.q.decideWithdrawal.run("REJECTED", 0, typeof reason === "string" ? reason.slice(0, 500) : "", nowIso(), id).changes, "Withdrawal");
      if (w.lock_id) this.wallet.release(w.lock_id);
      this.ctx.events.emit("wallet", w.user_id);
      return withdrawalDto(this.q.withdrawal.get(id) as WithdrawalRow);
    })();
  }

  // --- bank details ---

  bankStatus(userId: string) {
    const u = this.accounts.require(userId);
    const pending = this.q.pendingBank.get(userId) as BankRequestRow | undefined;
    return {
      hasApprovedDetails: this.hasApprovedBank(u),
      bankName: u.bank_name,
      bankBranch: u.bank_branch,
      bankAccountNumber: u.bank_account_number,
      bankAccountName: u.bank_account_name,
      pending: pending ? bankRequestDto(pending) : null,
    };
  }

  submitBankDetails(userId: string, body: Record<string, unknown>) {
    const field = (k: string) => (typeof body[k] === "string" ? (body[k] as string).trim() : "");
    const v = { bankName: field("bankName"), bankBranch: field("bankBranch"), accountNumber: field("accountNumber"), accountName: field("accountName") };
    if (!v.bankName || !v.bankBranch || !v.accountNumber || !v.accountName)
      throw fail(400, "Account name, bank name, branch, and account number are all required.");
    if (Object.values(v).some((s) => s.length > MAX_TEXT)) throw fail(400, `Bank details are limited to ${MAX_TEXT} characters each`);
    return this.ctx.db.transaction(() => {
      this.accounts.require(userId);
      if (this.q.pendingBank.get(userId)) throw fail(409, "A bank details change is already awaiting approval");
      const id = newId();
      this.q.insertBank.run(id, userId, v.bankName, v.bankBranch, v.accountNumber, v.accountName, nowIso());
      return bankRequestDto(this.q.bankRequest.get(id) as BankRequestRow);
    })();
  }

  listBankRequests(status = "") {
    return (this.q.bankByStatus.all(status, status) as BankRequestRow[]).map((b) => ({
      ...bankRequestDto(b),
      userId: b.user_id,
      username: this.accounts.get(b.user_id)?.username ?? "",
    }));
  }

  private pendingBankRequest(id: string): BankRequestRow {
    const b = this.q.bankRequest.get(id) as BankRequestRow | undefined;
    if (!b) throw new HttpError(404, "Bank details request not found");
    if (b.status !== "PENDING") throw fail(409, `Bank details request already ${b.status.toLowerCase()}`);
    return b;
  }

  approveBankDetails(id: string) {
    return this.ctx.db.transaction(() => {
      const b = this.pendingBankRequest(id);
      this.decided(this.q.decideBank.run("APPROVED", "", nowIso(), id).changes, "Bank details request");
      this.q.applyBank.run(b.bank_name, b.bank_branch, b.account_number, b.account_name, b.user_id);
      return bankRequestDto(this.q.bankRequest.get(id) as BankRequestRow);
    })();
  }

  rejectBankDetails(id: string, reason: unknown) {
    this.pendingBankRequest(id);
    this.q.decideBank.run("REJECTED", typeof reason === "string" ? reason.slice(0, 500) : "", nowIso(), id);
    return bankRequestDto(this.q.bankRequest.get(id) as BankRequestRow);
  }

  // --- invoices ---

  private invoiceDto(i: InvoiceRow, origin?: string) {
    return {
      id: i.id,
      imageUrl: this.ctx.services.images.url(i.image_id, origin),
      status: i.status,
      coinsAwarded: i.coins_awarded,
      rejectReason: i.reject_reason,
      createdAt: i.created_at,
    };
  }

  uploadInvoice(userId: string, body: Record<string, unknown>, origin?: string) {
    this.accounts.require(userId);
    if ((this.q.pendingInvoices.get(userId) as { n: number }).n >= MAX_PENDING_INVOICES)
      throw fail(429, "Too many invoices awaiting review; please wait for them to be checked");
    const imageId = this.ctx.services.images.storeBase64(userId, "invoice", body.contentType, body.data);
    const id = newId();
    this.q.insertInvoice.run(id, userId, imageId, nowIso());
    return this.invoiceDto(this.q.invoice.get(id) as InvoiceRow, origin);
  }

  invoicesOf(userId: string, origin?: string) {
    return (this.q.invoicesOf.all(userId) as InvoiceRow[]).map((i) => this.invoiceDto(i, origin));
  }

  listInvoices(status = "", origin?: string) {
    return (this.q.invoicesByStatus.all(status, status) as InvoiceRow[]).map((i) => ({
      ...this.invoiceDto(i, origin),
      userId: i.user_id,
      username: this.accounts.get(i.user_id)?.username ?? "",
    }));
  }

  private pendingInvoice(id: string): InvoiceRow {
    const i = this.q.invoice.get(id) as InvoiceRow | undefined;
    if (!i) throw new HttpError(404, "Invoice not found");
    if (i.status !== "PENDING") throw fail(409, `Invoice already ${i.status.toLowerCase()}`);
    return i;
  }

  /** Approves an invoice and credits its coins to the player. */
  approveInvoice(id: string, coins: unknown, origin?: string) {
    if (typeof coins !== "number" || !Number.isInteger(coins) || coins < 0 || coins > MAX_WITHDRAWAL)
      throw fail(400, "coins must be a whole number of at least 0");
    return this.ctx.db.transaction(() => {
      const i = this.pendingInvoice(id);
      this.decided(this.q.decideInvoice.run("APPROVED", coins, "", nowIso(), id).changes, "Invoice");
      if (coins > 0) this.wallet.credit(i.user_id, { coins }, "invoice", id);
      this.ctx.events.emit("wallet", i.user_id);
      return this.invoiceDto(this.q.invoice.get(id) as InvoiceRow, origin);
    })();
  }

  rejectInvoice(id: string, reason: unknown, origin?: string) {
    this.pendingInvoice(id);
    this.q.decideInvoice.run("REJECTED", 0, typeof reason === "string" ? reason.slice(0, 500) : "", nowIso(), id);
    return this.invoiceDto(this.q.invoice.get(id) as InvoiceRow, origin);
  }
}
