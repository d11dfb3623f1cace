/*
 * Builds the monthly G50 VAT declaration from the booked entries, shows it as grid rows, stores
 * the typed and the filed figures of each month, and proposes the folios that move and settle its
 * VAT. Computation writes into one G50: after setMonth, monthLines classifies each folio of the
 * month, receipts declares the share paid in the month of invoices whose VAT sits in a pending
 * account, and transfers nets the pending VAT already moved. computeG50 runs these in that order,
 * then derives boxes A, B, C, E3B00 and E3B99. filedG50 and filedGaps compare a filed copy with a
 * fresh computation, and recordProposedFolio posts what collectionFolio or liquidationFolio
 * builds.
 */
#include "declarations/g50_ops.h"

#include "declarations/declaration_period.h"
#include "declarations/liasse_ops.h"

#include "entries/entry_ops.h"
#include "store/amounts.h"
#include "store/bank_books.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/declarations.h"
#include "store/trail.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace declarations {

namespace {

using store::kEntries;
using store::kTables;

// Issues a statement that yields no row on `conn`; every reader in this file calls it once done
// with its rows, before that connection serves another query.
void release(store::Db& db, int conn) {
    db.query(conn, "select 1 where 0");
}

// a × b / c rounded half away from zero, without overflow.
long long scaled(long long a, long long b, long long c) {
    // A zero divisor gives 0 instead of dividing, so a share of an empty whole is nothing. The
    // product is taken in 128 bits, so two 64-bit amounts multiplied never overflow before the
    // division.
    if (c == 0) return 0;
    const __int128 n = __int128(a) * b;
    __int128 q = n / c;
    const __int128 r = n % c;
    // Rounds half away from zero from the truncated quotient. Example: scaled(1050, 1900, 10000)
    // has n = 1 995 000, q = 199, r = 5 000; twice the remainder reaches the divisor, so q becomes
    // 200. With a = -1050 the quotient truncates to -199 and the sign test moves it to -200.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -c : c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
    return static_cast<long long>(q);
}

// The accounts a prefix covers, as a range the index reads: [prefix, prefix with its last digit + 1).
std::pair<std::string, std::string> prefixRange(const std::string& prefix) {
    // Bumping the last character keeps every longer account under the prefix inside the range:
    // "401" gives ["401", "402"), and "4019" gives ["4019", "401:") because ':' follows '9'. An
    // empty prefix gives an empty range, which matches no account.
    std::string high = prefix;
    if (!high.empty()) ++high.back();
    return {prefix, high};
}

// First and last day of a month as store::datenum values; the month's queries use them as
// inclusive bounds.
std::int64_t firstDay(int year, int month) {
    return store::datenum({year, month, 1});
}
std::int64_t lastDay(int year, int month) {
    return store::datenum({year, month, store::daysInMonth(year, month)});
}

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Month padded to two digits, a slash, then the year, as messages and the folio's piece show it.
std::string monthText(int year, int month) {
    return twoDigits(month) + "/" + std::to_string(year);
}

// One line of a folio read for the month: its account, and its debit and credit in centimes.
struct MonthLine {
    std::string account;
    long long debit = 0, credit = 0;
};

// The box a revenue rule feeds at a rate; empty when it feeds none there.
std::string boxAt(const RevenueRule& rule, long long rate) {
    // box19 is tried before box9, and a box counts only when findBox knows it and its rate is
    // exactly `rate`; a rule with both boxes at one rate resolves to box19.
    for (const std::string& box : {rule.box19, rule.box9})
        if (const TurnoverBox* b = findBox(box); b && b->rate == rate) return box;
    return {};
}

using TaxedLines = std::vector<std::pair<const RevenueRule*, long long>>;

// The rate of each taxed line of an invoice at several rates, when its lines can be put wholly at one rate
// each so that each rate's VAT is its lines' base × rate (within a centime a line): the invoice read line
// by line. Nothing when no such reading, or two giving different boxes, exist.
std::optional<std::vector<long long>> ratesOfLines(const TaxedLines& taxed,
                                                   const std::map<long long, long long>& collected) {
    // k is the number of distinct collected rates. One rate is left to the caller's shared-base
    // path, and fewer lines than rates could not give every rate a line.
    const std::size_t n = taxed.size(), k = collected.size();
    if (k < 2 || n < k) return std::nullopt;
    std::size_t readings = 1;
    // Each line may take any of the k rates, so there are k^n readings, and more than 4096 are not
    // tried: with two rates up to 12 lines are read, with three up to 7.
    for (std::size_t i = 0; i < n; ++i)
        if ((readings *= k) > 4096) return std::nullopt;
    std::vector<long long> rates, vats;
    for (const auto& [rate, vat] : collected) {
        rates.push_back(rate);
        vats.push_back(vat);
    }
    std::optional<std::vector<long long>> found;
    std::map<std::string, long long> foundBoxes;
    std::vector<std::size_t> at(n, 0);
    for (std::size_t reading = 0; reading < readings; ++reading) {
        for (std::size_t i = 0, r = reading; i < n; ++i, r /= k)
            at[i] = r % k;
        std::vector<long long> base(k, 0), lines(k, 0);
        std::map<std::string, long long> boxes;
        bool fits = true;
        // A line with no box at its rate spoils the reading, and the rest of its lines are
        // skipped.
        for (std::size_t i = 0; fits && i < n; ++i) {
            const std::string code = boxAt(*taxed[i].first, rates[at[i]]);
            fits = !code.empty();
            base[at[i]] += taxed[i].second;
            ++lines[at[i]];
            boxes[code] += taxed[i].second;
        }
        // Each rate needs at least one line, and its lines' base × rate must meet its collected
        // VAT within one centime per line. Example: lines of 10 000 and 5 000 with 450 at 9 % and
        // 1 900 at 19 % fit only with the first at 19 % and the second at 9 %.
        for (std::size_t j = 0; fits && j < k; ++j)
            fits = lines[j] && std::llabs(scaled(base[j], rates[j], 10000) - vats[j]) <= lines[j];
        if (!fits) continue;
        // A second fitting reading makes the answer ambiguous only when it fills the boxes with
        // other amounts; readings that fill them alike keep the first one found.
        if (found && boxes != foundBoxes) return std::nullopt;
        if (!found) {
            found.emplace();
            for (std::size_t i = 0; i < n; ++i)
                found->push_back(rates[at[i]]);
            foundBoxes = std::move(boxes);
        }
    }
    return found;
}

// The box of a sale without VAT on an exempt account: its 19 % box, else its 9 % one.
std::string exemptBox(const RevenueRule& rule) {
    return rule.box19.empty() ? rule.box9 : rule.box19;
}

// Accumulates one month's figures into the G50 it is given: turnover boxes, VAT on goods and
// assets, withholding, stamp, the duty gap, lists of folios to warn about, and the VAT due for
// transfer. setMonth must come before receipts, whose bank and lettering shares compare dates with
// the month's bounds and are cached for it.
class Computation {
  public:
    Computation(store::Db& db, const G50Settings& settings, G50& g) : db_(db), s_(settings), g_(g) {
        // One TurnoverFigures per known box, in turnoverBoxes order, with index_ giving its
        // position; this class grows turnover nowhere else, so the pointers box() returns stay
        // valid.
        for (const TurnoverBox& b : turnoverBoxes()) {
            index_[b.code] = g_.turnover.size();
            g_.turnover.push_back({b.code});
        }
    }

    // Null for a code no turnover box has, including the empty code boxAt and exemptBox may
    // return, so callers skip amounts without a box.
    TurnoverFigures* box(const std::string& code) {
        auto it = index_.find(code);
        return it == index_.end() ? nullptr : &g_.turnover[it->second];
    }

    // Only lines dated within the month are read, so a folio is classified on its lines of the
    // month; the map hands the folios over in ascending number.
    void monthLines(std::int64_t start, std::int64_t end) {
        std::map<std::int64_t, std::vector<MonthLine>> folios;
        if (db_.query(kEntries,
                      "select folio, numcpte, debit, credit from fimp where datenum between ? and ?",
                      {std::to_string(start), std::to_string(end)}))
            while (db_.next(kEntries))
                folios[db_.integer(kEntries, 0)].push_back(
                    {db_.text(kEntries, 1), db_.integer(kEntries, 2), db_.integer(kEntries, 3)});
        release(db_, kEntries);
        for (const auto& [folio, lines] : folios)
            classify(folio, lines);
    }

    // The invoices whose VAT waits in a pending account: the share of each paid in the month, by the
    // receipts lettered with its client line, or else by the client's receipts matched with the bank.
    void receipts() {
        // Every folio crediting a pending account is a candidate whatever its date; whether any of
        // it is declared this month depends only on what was paid between start_ and end_.
        std::set<std::int64_t> folios;
        for (const VatAccount& v : s_.vat) {
            if (v.kind != VatKind::Pending) continue;
            const auto [low, high] = prefixRange(v.prefix);
            if (db_.query(kEntries,
                          "select distinct folio from fimp where numcpte>=? and numcpte<? and credit>0",
                          {low, high}))
                while (db_.next(kEntries))
                    folios.insert(db_.integer(kEntries, 0));
            release(db_, kEntries);
        }
        std::vector<Invoice> invoices;
        for (std::int64_t folio : folios)
            if (auto read = invoiceLines(folio)) invoices.push_back(std::move(*read));
        // bankPaid must run before invoice, which reads the bank shares it stores.
        bankPaid(invoices);
        for (const Invoice& i : invoices)
            invoice(i);
    }

    // What is left of the VAT due on collection once the month's moves are booked.
    void transfers() {
        // transferDue is keyed by pending account and rate while moved_ is keyed by account alone:
        // the first key of an account takes everything moved from it and zeroes moved_, so its
        // later rates take off nothing. A key at zero or below is dropped, so only VAT still owed
        // is proposed for transfer.
        for (auto it = g_.transferDue.begin(); it != g_.transferDue.end();) {
            it->second -= std::exchange(moved_[it->first.first], 0);
            it = it->second > 0 ? std::next(it) : g_.transferDue.erase(it);
        }
    }

  private:
    // Sorts one folio's lines by account kind, then decides how it is declared: a move from
    // pending to collected VAT, collected VAT with no sale, a credit note, a sale taxed on
    // collection, an exempt or untaxed sale, or a sale taxed on the invoice.
    void classify(std::int64_t folio, const std::vector<MonthLine>& lines) {
        std::map<long long, long long> collected; // credits by rate
        bool collectedDebit = false, pendingDebit = false;
        std::set<long long> pendingRates; // of the pending VAT the folio credits
        std::vector<std::pair<const RevenueRule*, long long>> revenue;
        std::vector<std::pair<std::string, long long>> pendingDebits;
        // The tests run in order: a VAT account wins over a revenue rule, then the withholding
        // prefixes, then the stamp ones; any other account is ignored.
        for (const MonthLine& l : lines) {
            if (const VatAccount* v = vatAccountOf(s_, l.account)) {
                switch (v->kind) {
                case VatKind::Collected:
                    if (l.credit) collected[v->rate] += l.credit;
                    collectedDebit = collectedDebit || l.debit;
                    // collectedCredits adds every credit on a collected account, whatever the
                    // folio turns out to be.
                    g_.collectedCredits += l.credit;
                    break;
                case VatKind::GoodsServices:
                    g_.e3b92 += l.debit;
                    break;
                case VatKind::FixedAssets:
                    g_.e3b93 += l.debit;
                    break;
                case VatKind::Pending:
                    if (l.credit) pendingRates.insert(v->rate);
                    if (l.debit) pendingDebits.push_back({l.account, l.debit});
                    pendingDebit = pendingDebit || l.debit;
                    break;
                default:
                    break;
                }
            } else if (const RevenueRule* rule = revenueRuleOf(s_, l.account)) {
                revenue.push_back({rule, l.credit - l.debit});
            } else if (startsWithAny(s_.withholding, l.account)) {
                g_.withholding += l.credit;
            } else if (startsWithAny(s_.stamp, l.account)) {
                g_.stamp += l.credit;
            }
        }
        if (revenue.empty()) {
            // VAT moved from pending to collected: declared with the receipts it follows.
            if (pendingDebit && !collected.empty()) {
                for (const auto& [account, amount] : pendingDebits)
                    moved_[account] += amount;
                return;
            }
            // Collected VAT without any sale goes whole to the gap.
            if (!collected.empty()) addGap(folio, sum(collected));
            return;
        }
        if (collected.empty()) {
            // Sales with a debit and no credit on collected VAT are listed as credit notes, left
            // to be deducted by hand in E3B95.
            if (collectedDebit) {
                g_.creditNotes.push_back(folio);
                return;
            }
            if (!pendingRates.empty()) {
                // Declared when the customer pays; a box due on the invoice is said.
                for (const auto& [rule, net] : revenue)
                    for (long long rate : pendingRates)
                        if (const std::string b = boxAt(*rule, rate); !b.empty() && !s_.onCollection.count(b))
                            note(g_.pendingOnInvoiceBox, folio);
                return;
            }
            // Neither collected nor pending VAT: exempt lines feed their exempt box, and a
            // non-exempt sale lists the folio as untaxed without feeding any box; a folio mixing
            // both still books its exempt part.
            for (const auto& [rule, net] : revenue)
                if (rule->exempt) {
                    if (TurnoverFigures* f = box(exemptBox(*rule))) f->exempt += net;
                } else {
                    note(g_.untaxedFolios, folio);
                }
            return;
        }
        // Taxed on the invoice: the exempt lines apart, each line at its rate when the VAT shows it, else
        // the base shared between the rates by the base each one's VAT stands for.
        long long base = 0;
        TaxedLines taxed;
        for (const auto& [rule, net] : revenue)
            if (rule->exempt) {
                if (TurnoverFigures* f = box(exemptBox(*rule))) f->exempt += net;
            } else {
                base += net;
                taxed.push_back({rule, net});
            }
        // Duties are rounded line by line, so what they differ from each rate's collected VAT ends
        // in the gap; a line whose box is on the collection list also lists the folio.
        if (const auto rates = ratesOfLines(taxed, collected)) {
            std::map<long long, long long> computed;
            for (std::size_t i = 0; i < taxed.size(); ++i) {
                const std::string code = boxAt(*taxed[i].first, (*rates)[i]);
                TurnoverFigures* f = box(code);
                f->taxable += taxed[i].second;
                const long long duties = scaled(taxed[i].second, (*rates)[i], 10000);
                f->duties += duties;
                computed[(*rates)[i]] += duties;
                if (s_.onCollection.count(code)) note(g_.collectedOnInvoice, folio);
            }
            long long gap = 0;
            for (const auto& [rate, vat] : collected)
                gap += vat - computed[rate];
            if (gap) addGap(folio, gap);
            return;
        }
        long long weights = 0;
        std::map<long long, long long> weight;
        for (const auto& [rate, vat] : collected)
            weights += weight[rate] = rate > 0 ? scaled(vat, 10000, rate) : 0;
        long long gap = 0, left = base;
        std::size_t n = 0;
        for (const auto& [rate, vat] : collected) {
            // Each rate but the last takes base × weight / weights and the last takes what is
            // left, so the rates' bases add up to the folio's base exactly. With base 15 000 and
            // the weights above, 9 %, first in the map, gets 5 000 and 19 % the remaining 10 000.
            const long long baseAtRate =
                ++n == collected.size() ? left : (weights ? scaled(base, weight[rate], weights) : 0);
            left -= baseAtRate;
            long long computed = 0;
            for (const auto& [rule, net] : revenue) {
                if (rule->exempt) continue;
                // Each taxed line takes its own proportion of the rate's base, net × baseAtRate /
                // base; a zero base gives it no part.
                const long long part = base ? scaled(net, baseAtRate, base) : 0;
                const std::string code = boxAt(*rule, rate);
                TurnoverFigures* f = box(code);
                if (!f) continue; // no box at this rate: its VAT stays in the gap
                f->taxable += part;
                const long long duties = scaled(part, rate, 10000);
                f->duties += duties;
                computed += duties;
                if (s_.onCollection.count(code)) note(g_.collectedOnInvoice, folio);
            }
            // The gap sums over all rates, so a surplus at one rate and a shortfall at another can
            // cancel before addGap sees them.
            gap += vat - computed;
        }
        if (gap) addGap(folio, gap);
    }

    // A line of a folio read whole, its line number and day number kept so client lines can be
    // matched with their lettering and bank shares.
    struct InvoiceLine {
        std::int64_t ligne, datenum;
        std::string account;
        long long debit, credit;
        std::string code; // a client line's lettering code, empty when it is not lettered
    };
    struct Invoice {
        std::int64_t folio;
        std::vector<InvoiceLine> lines;
    };

    // The folio's lines; nullopt when it moves VAT from pending (no invoice).
    std::optional<Invoice> invoiceLines(std::int64_t folio) {
        // Reads every line of the folio, whatever its date; the whole folio is the invoice whose
        // paid share is sought.
        Invoice invoice{folio, {}};
        bool moved = false;
        if (db_.query(kEntries, "select ligne, datenum, numcpte, debit, credit from fimp where folio=?",
                      {std::to_string(folio)}))
            while (db_.next(kEntries)) {
                invoice.lines.push_back({db_.integer(kEntries, 0),
                                         db_.integer(kEntries, 1),
                                         db_.text(kEntries, 2),
                                         db_.integer(kEntries, 3),
                                         db_.integer(kEntries, 4),
                                         {}});
                const VatAccount* v = vatAccountOf(s_, invoice.lines.back().account);
                // A single debit on a pending account marks the folio as a transfer; its lines are
                // still read to the end before it is dropped.
                moved = moved || (v && v->kind == VatKind::Pending && invoice.lines.back().debit);
            }
        release(db_, kEntries);
        if (moved) return std::nullopt;
        // Codes are looked up only after the read is released, since letteringCodeOf uses the same
        // connection; only debit lines on accounts beginning with 41 are client lines here.
        for (InvoiceLine& l : invoice.lines)
            if (l.account.starts_with("41") && l.debit) l.code = letteringCodeOf(folio, l.ligne, l.account);
        return invoice;
    }

    // The client lines of invoices that are not lettered, paid by the client's receipts that are matched
    // with a bank statement and not lettered either (a lettered receipt pays what it is lettered with):
    // each client's, oldest first, pay its invoices, oldest first.
    void bankPaid(const std::vector<Invoice>& invoices) {
        // Without the bank tables no unlettered client line gets a bank share, and invoice() then
        // skips such lines.
        if (!store::hasBankTables(db_)) return;
        struct Open {
            std::int64_t datenum, folio, ligne;
            long long debit;
        };
        std::map<std::string, std::vector<Open>> open;
        for (const Invoice& i : invoices)
            for (const InvoiceLine& l : i.lines)
                if (l.account.starts_with("41") && l.debit && l.code.empty())
                    open[l.account].push_back({l.datenum, i.folio, l.ligne, l.debit});
        // Per client account, receipts are lines crediting more than they debit, dated up to the
        // month's end, whose folio is matched with a bank statement in frappro and which are not
        // lettered; those dated before start_ also count in `before`.
        for (auto& [account, lines] : open) {
            long long before = 0, through = 0;
            if (db_.query(kEntries,
                          "select datenum, credit-debit from fimp i where numcpte=? and credit>debit"
                          " and datenum<=? and exists (select 1 from frappro m where m.folio=i.folio)"
                          " and not exists (select 1 from flettrage f where f.folio=i.folio"
                          " and f.ligne=i.ligne and f.numcpte=i.numcpte)",
                          {account, std::to_string(end_)}))
                while (db_.next(kEntries)) {
                    const long long amount = db_.integer(kEntries, 1);
                    if (db_.integer(kEntries, 0) < start_) before = store::add(before, amount);
                    through = store::add(through, amount);
                }
            release(db_, kEntries);
            // Oldest invoice first, ties broken by folio then line, so the allocation comes out
            // the same on every run.
            std::sort(lines.begin(), lines.end(), [](const Open& a, const Open& b) {
                return std::tie(a.datenum, a.folio, a.ligne) < std::tie(b.datenum, b.folio, b.ligne);
            });
            long long owed = 0; // the invoices before this one
            for (const Open& l : lines) {
                // Receipts pay the invoices in order: each line gets what was paid beyond the
                // earlier lines, capped at its own debit. Example: lines of 1 000 and 500 with 800
                // paid before the month and 1 300 through it get 800 and 1 000, then 0 and 300, so
                // the month pays 200 and 300.
                auto share = [&](long long paid) { return std::clamp(paid - owed, 0LL, l.debit); };
                bankPaid_[{l.folio, l.ligne}] = {share(before), share(through)};
                owed = store::add(owed, l.debit);
            }
        }
    }

    // Declares the part of one invoice's pending VAT and base paid in the month, and adds that VAT
    // to transferDue for moving to collected VAT.
    void invoice(const Invoice& i) {
        std::map<std::pair<std::string, long long>, long long> pending; // by account and rate
        std::vector<std::pair<const RevenueRule*, long long>> revenue;
        long long base = 0;
        for (const InvoiceLine& l : i.lines) {
            if (const VatAccount* v = vatAccountOf(s_, l.account)) {
                // Pending credits are kept per account and rate, so an invoice at two rates gives
                // two shares.
                if (v->kind == VatKind::Pending) pending[{l.account, v->rate}] += l.credit;
            } else if (const RevenueRule* rule = revenueRuleOf(s_, l.account)) {
                if (rule->exempt) continue;
                revenue.push_back({rule, l.credit - l.debit});
                base += l.credit - l.debit;
            }
        }
        // The share paid in the month: what the receipts lettered with each client line paid of it (the
        // whole of what its code holds, up to the month's end less up to its start), or what the bank's
        // receipts paid of it.
        long long before = 0, through = 0, whole = 0;
        for (const InvoiceLine& l : i.lines) {
            if (!l.account.starts_with("41") || !l.debit) continue;
            if (l.code.empty()) {
                const auto paid = bankPaid_.find({i.folio, l.ligne});
                if (paid == bankPaid_.end()) continue;
                whole += l.debit;
                before += paid->second.first;
                through += paid->second.second;
                continue;
            }
            const Paid& p = paidOf(l.account, l.code);
            whole += l.debit;
            // A lettered line is paid in proportion to its debit within its code: the code's
            // credits, capped at its debits, times this line's debit over all the code's debits; a
            // code without debits pays nothing.
            before += scaled(l.debit, std::min(p.before, p.debits), p.debits);
            through += scaled(l.debit, std::min(p.through, p.debits), p.debits);
        }
        // Nothing is declared when no client line has a lettering code or a bank share, or when
        // nothing was paid within the month.
        if (!whole || through == before) return;
        const std::int64_t folio = i.folio;
        // The base shared between the pending accounts by the base each one's VAT stands for.
        auto baseOf = [](const std::pair<std::string, long long>& key, long long vat) {
            // The base the pending VAT stands for, vat × 10000 / rate, as in classify; a zero rate
            // gives none.
            return key.second > 0 ? scaled(vat, 10000, key.second) : 0;
        };
        long long weights = 0;
        for (const auto& [key, vat] : pending)
            weights += baseOf(key, vat);
        for (const auto& [key, vat] : pending) {
            // The month's duties are the VAT paid through the month's end less that paid before
            // it, each rounded on its own, so an invoice's monthly shares add up to its VAT as it
            // is paid. Example: pending 1 900 on a client debit of 11 900, with 5 950 lettered in
            // the month and nothing before, gives 1 900 × 5 950 / 11 900 = 950.
            const long long duties = scaled(vat, through, whole) - scaled(vat, before, whole);
            g_.transferDue[key] += duties;
            const long long baseAtRate = weights ? scaled(base, baseOf(key, vat), weights) : 0;
            // paidBase comes the same way from the rate's share of the base: with a base of 10 000
            // in the example it is 5 000, which the revenue lines then share by their nets.
            const long long paidBase = scaled(baseAtRate, through, whole) - scaled(baseAtRate, before, whole);
            for (const auto& [rule, net] : revenue)
                if (TurnoverFigures* f = box(boxAt(*rule, key.second)); f && base)
                    f->taxable += scaled(net, paidBase, base);
            // The duties go with the first box of the invoice at that rate; none: to the gap.
            TurnoverFigures* first = nullptr;
            for (const auto& [rule, net] : revenue)
                if ((first = box(boxAt(*rule, key.second)))) break;
            if (first)
                first->duties += duties;
            else
                addGap(folio, duties);
        }
    }

    // A lettering code's totals: all its debits, and its credits dated before the month and
    // through its end.
    struct Paid {
        long long debits = 0, before = 0, through = 0;
    };
    // The lettering code of one line; empty when flettrage holds none for it.
    std::string letteringCodeOf(std::int64_t folio, std::int64_t ligne, const std::string& account) {
        std::string code;
        if (db_.query(kEntries, "select code from flettrage where folio=? and ligne=? and numcpte=?",
                      {std::to_string(folio), std::to_string(ligne), account}) &&
            db_.next(kEntries))
            code = db_.text(kEntries, 0);
        release(db_, kEntries);
        return code;
    }

    // Cached per account and code, so invoices sharing a code read it once; the cached figures
    // hold for the month set when they were read.
    const Paid& paidOf(const std::string& account, const std::string& code) {
        const std::string key = account + "|" + code;
        if (auto it = paid_.find(key); it != paid_.end()) return it->second;
        Paid p;
        // The code's lines of the year, and the opening items it holds (folio 0).
        if (db_.query(kEntries,
                      "select i.datenum, i.debit, i.credit from flettrage f join fimp i"
                      " on i.folio=f.folio and i.ligne=f.ligne where f.numcpte=? and f.code=? and f.folio<>0"
                      " union all select 0, o.debit, o.credit from flettrage f join fouverture o"
                      " on f.folio=0 and o.numero=f.ligne where f.numcpte=? and f.code=?",
                      {account, code, account, code}))
            while (db_.next(kEntries)) {
                const std::int64_t day = db_.integer(kEntries, 0);
                p.debits += db_.integer(kEntries, 1);
                const long long credit = db_.integer(kEntries, 2);
                // Opening items carry day 0, so their credits count both before and through the
                // month.
                if (day < start_) p.before += credit;
                if (day <= end_) p.through += credit;
            }
        release(db_, kEntries);
        return paid_[key] = p;
    }

  public:
    // The month's bounds as store::datenum values, compared with receipt dates by bankPaid and
    // paidOf; set before receipts().
    void setMonth(std::int64_t start, std::int64_t end) {
        start_ = start;
        end_ = end;
    }

  private:
    static long long sum(const std::map<long long, long long>& m) {
        long long total = 0;
        for (const auto& [k, v] : m)
            total += v;
        return total;
    }
    // Appends a folio unless it is the last one listed, so several notes from one folio list it
    // once.
    static void note(std::vector<std::int64_t>& folios, std::int64_t folio) {
        if (folios.empty() || folios.back() != folio) folios.push_back(folio);
    }
    void addGap(std::int64_t folio, long long amount) {
        g_.dutyGap += amount;
        // A centime either way is the rounding of the invoice's lines.
        if (std::llabs(amount) > 1) note(g_.gapFolios, folio);
    }

    store::Db& db_;
    const G50Settings& s_;
    G50& g_;
    // Position of each box code in g_.turnover, filled by the constructor.
    std::map<std::string, std::size_t> index_;
    std::map<std::string, long long> moved_; // by pending account
    std::map<std::string, Paid> paid_;       // by account and code
    // Unlettered client lines paid through the bank: before the month, and up to its end.
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<long long, long long>> bankPaid_;
    std::int64_t start_ = 0, end_ = 0;
};

// The debit balance of the accounts of a kind before `day`: their openings and lines.
long long balanceBefore(store::Db& db, const G50Settings& settings, VatKind kind, std::int64_t day) {
    // Adds, for each VAT setting of the kind, the opening debit balance in fpcd and the net of its
    // lines dated strictly before `day`; a credit balance comes out negative, which computeG50
    // floors at zero.
    long long total = 0;
    for (const VatAccount& v : settings.vat) {
        if (v.kind != kind) continue;
        const auto [low, high] = prefixRange(v.prefix);
        total += db.scalar(
            kTables, "select coalesce(sum(SoldeouvD-SoldeOuvC),0) from fpcd where numcpte>=? and numcpte<?",
            {low, high});
        release(db, kTables);
        total += db.scalar(
            kEntries,
            "select coalesce(sum(debit-credit),0) from fimp where numcpte>=? and numcpte<? and datenum<?",
            {low, high, std::to_string(day)});
        release(db, kEntries);
    }
    return total;
}

std::string joinFolios(const std::vector<std::int64_t>& folios) {
    // Lists up to 20 folios separated by commas, then counts the rest: 23 folios show 20 and « et
    // 3 autres ».
    std::string text;
    std::size_t shown = 0;
    for (std::int64_t f : folios) {
        if (++shown > 20) {
            text += " et " + std::to_string(folios.size() - 20) + " autres";
            break;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(f);
    }
    return text;
}

std::string amount(long long centimes) {
    return store::formatCentimes(centimes);
}
ui::GridRow section(const std::string& title) {
    ui::GridRow row({"", title, "", "", "", ""});
    row.background = kSectionColour;
    return row;
}

ui::GridRow boxRow(const std::string& code, const std::string& title, long long value) {
    return ui::GridRow({code, title, "", "", "", amountOrBlank(value)});
}

// The captions of the boxes that are not turnover boxes.
const std::vector<std::pair<std::string, std::string>>& otherBoxes() {
    // This order is the one filedGaps follows after the turnover boxes, and titleOf and captionOf
    // look captions up here.
    static const std::vector<std::pair<std::string, std::string>> boxes = {
        {"ECART", "Écart droits / CA × taux"},
        {"A", "Total des droits (A)"},
        {"E3B91", "Précompte du mois précédent"},
        {"E3B92", "TVA sur biens et services (art. 29)"},
        {"E3B93", "TVA sur biens amortissables (art. 38)"},
        {"E3B94", "Régularisation du prorata"},
        {"E3B95", "TVA sur factures annulées ou impayées"},
        {"E3B96", "Autres déductions"},
        {"B", "Total des déductions (B)"},
        {"E3B97", "Reversements de TVA"},
        {"E3B98", "Autres régularisations"},
        {"C", "Total des droits dus (C = A + E3B97 + E3B98)"},
        {"E3B00", "TVA à payer (C − B)"},
        {"E3B99", "Précompte à reporter (B − C)"},
        {"IRG", "IRG retenu à la source"},
        {"TIMBRE", "Droits de timbre"},
    };
    return boxes;
}

std::string captionOf(const std::string& code) {
    // A turnover figure's code is its box code plus a column suffix: .X exempt, .I taxable,
    // anything else duties; the part before the first dot names the box. An unknown code is shown
    // as itself.
    const std::string box = code.substr(0, code.find('.'));
    if (const TurnoverBox* b = findBox(box)) {
        const std::string column = code.ends_with(".X")   ? "CA exonéré"
                                   : code.ends_with(".I") ? "CA imposable"
                                                          : "droits";
        return b->title + " (" + rateText(b->rate) + "), " + column;
    }
    for (const auto& [c, title] : otherBoxes())
        if (c == code) return title;
    return code;
}

// Looks only among the non-turnover boxes; an unknown code is shown as itself.
std::string titleOf(const std::string& code) {
    for (const auto& [c, title] : otherBoxes())
        if (c == code) return title;
    return code;
}

// Returns false so a caller can report and fail in one statement.
bool refuse(ui::Dialogs& dialogs, const std::string& text) {
    dialogs.message("Erreur", text);
    return false;
}

// The first sub-account a prefix of a kind covers (and at a rate, when given).
std::optional<std::string> subAccountOf(store::Db& db, const G50Settings& settings, VatKind kind,
                                        std::optional<long long> rate = std::nullopt) {
    // Settings are tried in their order and accounts within a prefix by ascending number; the
    // first match ends the search.
    std::optional<std::string> found;
    for (const VatAccount& v : settings.vat) {
        if (v.kind != kind || (rate && v.rate != *rate)) continue;
        const auto [low, high] = prefixRange(v.prefix);
        if (db.query(kTables, "select numcpte from fpcd where numcpte>=? and numcpte<? order by numcpte",
                     {low, high}))
            while (!found && db.next(kTables)) {
                const std::string account = db.text(kTables, 0);
                // The account belongs to this kind only when no longer prefix gives it another.
                if (const VatAccount* own = vatAccountOf(settings, account);
                    own && own->kind == kind && (!rate || own->rate == *rate))
                    found = account;
            }
        release(db, kTables);
        if (found) break;
    }
    return found;
}

// The month's credits (collected) or debits (deductible) of each sub-account of a kind.
std::map<std::string, long long> monthMovements(store::Db& db, const G50Settings& settings, VatKind kind,
                                                int year, int month, bool credits) {
    // Sums per account within each prefix of the kind, keeping only accounts that vatAccountOf
    // gives this kind and whose sum is not zero.
    std::map<std::string, long long> out;
    for (const VatAccount& v : settings.vat) {
        if (v.kind != kind) continue;
        const auto [low, high] = prefixRange(v.prefix);
        if (db.query(
                kEntries,
                std::string("select numcpte, sum(") + (credits ? "credit" : "debit") +
                    ") from fimp where numcpte>=? and numcpte<? and datenum between ? and ? group by numcpte",
                {low, high, std::to_string(firstDay(year, month)), std::to_string(lastDay(year, month))}))
            while (db.next(kEntries)) {
                const std::string account = db.text(kEntries, 0);
                const VatAccount* own = vatAccountOf(settings, account);
                if (own && own->kind == kind && db.integer(kEntries, 1))
                    out[account] += db.integer(kEntries, 1);
            }
        release(db, kEntries);
    }
    return out;
}

// One indented line per proposed line: its debit when not zero, else its credit.
std::string proposedText(const std::vector<ProposedLine>& lines) {
    std::string text;
    for (const ProposedLine& l : lines)
        text +=
            "\n    " + l.account + (l.debit ? " débit " + amount(l.debit) : " crédit " + amount(l.credit));
    return text;
}

} // namespace

bool isTypedCode(const std::string& code) {
    return std::find(std::begin(kTypedCodes), std::end(kTypedCodes), code) != std::end(kTypedCodes);
}

// Builds the whole figures map for each lookup; a code it lacks reads 0.
long long G50::value(const std::string& code) const {
    const auto all = figures();
    auto it = all.find(code);
    return it == all.end() ? 0 : it->second;
}

// Nil only when no IBS instalment is due and every figure, typed ones included, is zero.
bool G50::nil() const {
    if (ibsInstalments && *ibsInstalments) return false;
    for (const auto& [code, v] : figures())
        if (v) return false;
    return true;
}

// Turnover figures take the box code with .X, .I and .D, and every typed code is present, at 0
// when not typed; these keys are what fileG50 stores and filedGaps compares.
std::map<std::string, long long> G50::figures() const {
    std::map<std::string, long long> out;
    for (const TurnoverFigures& f : turnover) {
        out[f.code + ".X"] = f.exempt;
        out[f.code + ".I"] = f.taxable;
        out[f.code + ".D"] = f.duties;
    }
    out["ECART"] = dutyGap;
    out["A"] = duties;
    out["E3B91"] = e3b91;
    out["E3B92"] = e3b92;
    out["E3B93"] = e3b93;
    for (const char* code : kTypedCodes) {
        auto it = typed.find(code);
        out[code] = it == typed.end() ? 0 : it->second;
    }
    out["B"] = deductions;
    out["C"] = totalDuties;
    out["E3B00"] = e3b00;
    out["E3B99"] = e3b99;
    out["IRG"] = withholding;
    out["TIMBRE"] = stamp;
    return out;
}

std::optional<int> monthOf(const std::string& typed, int year) {
    // Accepts only mm/yyyy after trimming: seven characters, a slash third, digits elsewhere,
    // month 1 to 12 and the given year. A month typed with one digit makes six characters and is
    // refused.
    const std::string text = store::trim(typed);
    if (text.size() != 7 || text[2] != '/') return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 5, 6})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int month = int(store::leadingInteger(text.substr(0, 2)));
    if (month < 1 || month > 12 || store::leadingInteger(text.substr(3)) != year) return std::nullopt;
    return month;
}

std::string monthName(int month) {
    static const std::array<const char*, 12> names = {"janvier",   "février", "mars",     "avril",
                                                      "mai",       "juin",    "juillet",  "août",
                                                      "septembre", "octobre", "novembre", "décembre"};
    // Empty outside 1 to 12.
    return month >= 1 && month <= 12 ? names[std::size_t(month - 1)] : "";
}

// The steps run in their needed order: setMonth before receipts, and monthLines filling moved_
// before transfers() takes it off the VAT that receipts() adds to transferDue.
G50 computeG50(store::Db& db, const G50Settings& settings, int year, int month) {
    G50 g;
    g.year = year;
    g.month = month;
    const std::int64_t start = firstDay(year, month), end = lastDay(year, month);
    Computation c(db, settings, g);
    c.setMonth(start, end);
    c.monthLines(start, end);
    c.receipts();
    c.transfers();
    for (const TurnoverFigures& f : g.turnover)
        g.duties += f.duties;
    // Adding the gap makes A carry the collected VAT as booked even where the boxes' rounded
    // duties differ from it.
    g.duties += g.dutyGap;
    g.ibsInstalments = ibsInstalmentsDue(db, year, month);
    // Last month's credit: as filed, else what the credit account holds when the month begins.
    if (const auto filed = month > 1 ? filedG50(db, year, month - 1) : std::nullopt) {
        g.e3b91 = filed->figures.count("E3B99") ? filed->figures.at("E3B99") : 0;
        g.creditFromFiling = true;
    } else {
        // Only a debit balance is a credit to carry, taken as at the month's first day; January
        // always comes here, as does a month whose predecessor is not filed.
        g.e3b91 = std::max(0LL, balanceBefore(db, settings, VatKind::Credit, start));
    }
    for (const store::MonthlyBox& b : store::monthlyBoxes(db, year, month, store::kTypedBoxes))
        g.typed[b.code] = store::parseCentimes(b.value);
    auto typed = [&](const char* code) { return g.typed.count(code) ? g.typed.at(code) : 0; };
    // Example: E3B91 of 200 and E3B92 of 500 with nothing typed give B = 700; with A = 1 900, C is
    // 1 900 and E3B00 is 1 200.
    g.deductions = g.e3b91 + g.e3b92 + g.e3b93 + typed("E3B94") + typed("E3B95") + typed("E3B96");
    g.totalDuties = g.duties + typed("E3B97") + typed("E3B98");
    // Exactly one of E3B00 and E3B99 is set, or neither when C equals B.
    if (g.totalDuties >= g.deductions)
        g.e3b00 = g.totalDuties - g.deductions;
    else
        g.e3b99 = g.deductions - g.totalDuties;
    return g;
}

std::optional<FiledG50> filedG50(store::Db& db, int year, int month) {
    const std::vector<store::MonthlyBox> boxes = store::monthlyBoxes(db, year, month, store::kFiledBoxes);
    // A month with no filed box counts as not filed; DATE is kept as text and every other box
    // parsed as centimes.
    if (boxes.empty()) return std::nullopt;
    FiledG50 filed;
    for (const store::MonthlyBox& b : boxes)
        if (b.code == "DATE")
            filed.date = b.value;
        else
            filed.figures[b.code] = store::parseCentimes(b.value);
    return filed;
}

std::vector<FiledGap> filedGaps(const G50& g50, const FiledG50& filed) {
    std::vector<FiledGap> gaps;
    const auto now = g50.figures();
    std::set<std::string> codes;
    for (const auto* side : {&now, &filed.figures})
        for (const auto& [code, v] : *side)
            codes.insert(code);
    // In the form's order: turnover boxes first, then the others as listed.
    std::vector<std::string> order;
    for (const TurnoverBox& b : turnoverBoxes())
        for (const char* column : {".X", ".I", ".D"})
            order.push_back(b.code + column);
    for (const auto& [code, title] : otherBoxes())
        order.push_back(code);
    // Walks the form's order only, turnover boxes column by column and then the other boxes; a
    // code absent on one side counts as 0 there.
    for (const std::string& code : order) {
        const long long was = filed.figures.count(code) ? filed.figures.at(code) : 0;
        const long long is = now.count(code) ? now.at(code) : 0;
        if (was != is) gaps.push_back({code, was, is});
    }
    return gaps;
}

const std::vector<G50Column>& g50Columns() {
    static const std::vector<G50Column> columns = {
        {"Code", 70, false},         {"Désignation", 640, false}, {"CA exonéré", 130, true},
        {"CA imposable", 130, true}, {"Taux", 60, false},         {"Droits", 130, true},
    };
    return columns;
}

std::string g50Title() {
    return "DÉCLARATION SÉRIE G N° 50";
}

std::string g50PeriodLine(const G50& g50, const std::optional<FiledG50>& filed) {
    std::string text = "Mois de " + monthName(g50.month) + " " + std::to_string(g50.year);
    if (filed) text += " — déclaration déposée le " + filed->date;
    return text;
}

// Turnover rows come under 9 % then 19 %; the A total's exempt and taxable columns add the boxes
// listed, while its duties are g.duties, gap included.
ui::GridRows g50Rows(const G50& g, const std::optional<FiledG50>& filed) {
    ui::GridRows rows;
    rows.push_back(section("TVA — CHIFFRE D'AFFAIRES"));
    long long exempt = 0, taxable = 0;
    for (long long rate : {900LL, 1900LL}) {
        rows.push_back(
            ui::GridRow({"", "Opérations imposables au taux de " + rateText(rate), "", "", "", ""}));
        for (const TurnoverFigures& f : g.turnover) {
            const TurnoverBox* b = findBox(f.code);
            if (b->rate != rate) continue;
            rows.push_back(ui::GridRow({f.code, b->title, amountOrBlank(f.exempt), amountOrBlank(f.taxable),
                                        rateText(rate), amountOrBlank(f.duties)}));
            exempt += f.exempt;
            taxable += f.taxable;
        }
    }
    // The gap row also shows when folios were noted, since their gaps can cancel in the total.
    if (g.dutyGap || !g.gapFolios.empty()) {
        std::string caption = titleOf("ECART");
        if (!g.gapFolios.empty()) caption += " : folios " + joinFolios(g.gapFolios);
        ui::GridRow row({"", caption, "", "", "", amount(g.dutyGap)});
        row.text = kWarningText;
        rows.push_back(row);
    }
    ui::GridRow total({"A", titleOf("A"), amount(exempt), amount(taxable), "", amount(g.duties)});
    total.background = kTotalColour;
    rows.push_back(total);
    auto warning = [&](const std::vector<std::int64_t>& folios, const std::string& text) {
        if (folios.empty()) return;
        ui::GridRow row({"", text + " : folios " + joinFolios(folios), "", "", "", ""});
        row.text = kWarningText;
        rows.push_back(row);
    };
    warning(g.untaxedFolios, "Ventes sans TVA sur un compte non exonéré (non déclarées)");
    warning(g.creditNotes, "Avoirs (TVA à déduire en E3B95)");
    warning(g.collectedOnInvoice, "TVA collectée à la facture sur une rubrique due à l'encaissement");
    warning(g.pendingOnInvoiceBox, "TVA en attente sur une rubrique due sur facture");
    long long due = 0;
    // The transfer warning shows the sum over every pending account and rate still due.
    for (const auto& [key, v] : g.transferDue)
        due += v;
    if (due) {
        ui::GridRow row(
            {"", "TVA des factures encaissées à virer en TVA collectée", "", "", "", amount(due)});
        row.text = kWarningText;
        rows.push_back(row);
    }

    rows.push_back(section("DÉDUCTIONS"));
    for (const char* code : {"E3B91", "E3B92", "E3B93", "E3B94", "E3B95", "E3B96"})
        rows.push_back(boxRow(code, titleOf(code) + (isTypedCode(code) ? " (saisie)" : ""), g.value(code)));
    ui::GridRow b({"B", titleOf("B"), "", "", "", amount(g.deductions)});
    b.background = kTotalColour;
    rows.push_back(b);

    rows.push_back(section("TVA À PAYER"));
    rows.push_back(boxRow("A", titleOf("A"), g.duties));
    for (const char* code : {"E3B97", "E3B98"})
        rows.push_back(boxRow(code, titleOf(code) + " (saisie)", g.value(code)));
    for (const char* code : {"C", "E3B00", "E3B99"}) {
        ui::GridRow row({code, titleOf(code), "", "", "", amount(g.value(code))});
        row.background = kTotalColour;
        rows.push_back(row);
    }

    rows.push_back(section("IRG — RETENUES À LA SOURCE"));
    rows.push_back(boxRow("IRG", titleOf("IRG"), g.withholding));
    rows.push_back(section("DROITS DE TIMBRE"));
    rows.push_back(boxRow("TIMBRE", titleOf("TIMBRE"), g.stamp));
    rows.push_back(section("ACOMPTES IBS"));
    // Without a schedule the row says it is not kept rather than showing 0.
    if (g.ibsInstalments)
        rows.push_back(boxRow("IBS", "Acomptes IBS dus dans le mois", *g.ibsInstalments));
    else
        rows.push_back(ui::GridRow(
            {"", "Acomptes IBS : échéancier de la déclaration annuelle, non tenu", "", "", "", ""}));
    if (g.nil()) {
        ui::GridRow row({"", "NÉANT", "", "", "", ""});
        row.background = kTotalColour;
        rows.push_back(row);
    }
    if (filed) {
        const std::vector<FiledGap> gaps = filedGaps(g, *filed);
        if (!gaps.empty()) {
            rows.push_back(section("ÉCART AVEC LA DÉCLARATION DÉPOSÉE"));
            rows.push_back(ui::GridRow({"", "Déposée le " + filed->date, "Déposé", "Actuel", "", "Écart"}));
            for (const FiledGap& gap : gaps) {
                // The code column drops the .X, .I or .D suffix; the caption says which column
                // differs.
                ui::GridRow row({gap.code.substr(0, gap.code.find('.')), captionOf(gap.code),
                                 amount(gap.filed), amount(gap.now), "", amount(gap.now - gap.filed)});
                row.text = kWarningText;
                rows.push_back(row);
            }
        }
    }
    return rows;
}

std::optional<G50View> showG50(store::Db& db, ui::Dialogs& dialogs, const std::string& exercise,
                               const std::string& month) {
    // The year is the exercise's leading number, and the typed month must belong to it.
    const int year = int(store::leadingInteger(exercise));
    const auto m = monthOf(month, year);
    if (!m) {
        refuse(dialogs, "Mois incorrect ! (mm/" + std::to_string(year) + ")");
        return std::nullopt;
    }
    // A database failure during the computation or the read of the filed copy, counted by
    // db.failures(), yields no view instead of a partial one.
    const std::uint64_t failures = db.failures();
    G50View view;
    view.g50 = computeG50(db, loadSettings(db), year, *m);
    view.filed = filedG50(db, year, *m);
    if (db.failures() != failures) return std::nullopt;
    view.rows = g50Rows(view.g50, view.filed);
    return view;
}

bool saveTypedBoxes(store::Db& db, ui::Dialogs& dialogs, int year, int month, const ui::GridRows& rows) {
    // Refused when ui::yearMayChange refuses or the month is already filed, since filed figures
    // stay as filed.
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (const auto filed = filedG50(db, year, month))
        return refuse(dialogs, "La déclaration de " + monthText(year, month) + " est déposée (le " +
                                   filed->date + ") : ses rubriques ne changent plus.");
    std::vector<store::MonthlyBox> boxes;
    std::set<std::string> seen;
    for (const ui::GridRow& row : rows) {
        const std::string& code = row.cell(0);
        // Only rows whose first cell is a typed code count, and only the first row of each code.
        if (!isTypedCode(code) || !seen.insert(code).second) continue;
        const std::string text = store::trim(row.cell(kG50AmountColumn));
        if (text.empty()) continue;
        // One bad amount refuses the whole save, before anything is written.
        if (!store::isValidAmount(text) || store::hasMoreThanTwoDecimals(text))
            return refuse(dialogs, code + " : montant incorrect !");
        const std::string centimes = store::amountToCentimes(text);
        // Zero amounts are not stored, so a box typed as 0 is saved like a blank one.
        if (store::parseCentimes(centimes) != 0)
            boxes.push_back({code, std::to_string(store::parseCentimes(centimes))});
    }
    // Sorted by code, so the boxes go to storage in one order whatever the rows' order.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    if (!store::saveMonthlyBoxes(db, year, month, store::kTypedBoxes, boxes, store::trail_op::kG50Typed))
        return refuse(dialogs, "Les rubriques saisies n'ont pas été enregistrées.");
    return true;
}

bool fileG50(store::Db& db, ui::Dialogs& dialogs, const G50& g) {
    if (!ui::yearMayChange(db, dialogs)) return false;
    if (const auto filed = filedG50(db, g.year, g.month))
        return refuse(dialogs, "La déclaration de " + monthText(g.year, g.month) + " est déjà déposée (le " +
                                   filed->date + ").");
    const std::string question =
        "Valider la déclaration G50 de " + monthName(g.month) + " " + std::to_string(g.year) +
        (g.nil() ? " (néant)" : "") +
        " ? Ses chiffres seront gardés tels quels ; un changement des écritures du mois "
        "paraîtra ensuite comme un écart.";
    // The question defaults to No.
    if (!dialogs.askYesNo("Confirmation", question, ui::Answer::No)) return false;
    // DATE holds today's date; every figure of g.figures(), zeros included, is stored in centimes,
    // for filedGaps to compare later with a fresh computation.
    std::vector<store::MonthlyBox> boxes{{"DATE", store::formatDate(store::today())}};
    for (const auto& [code, v] : g.figures())
        boxes.push_back({code, std::to_string(v)});
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    if (!store::saveMonthlyBoxes(db, g.year, g.month, store::kFiledBoxes, boxes, store::trail_op::kG50Filed))
        return refuse(dialogs, "La déclaration n'a pas été validée.");
    dialogs.message("Confirmation", "Déclaration G50 de " + monthText(g.year, g.month) + " validée.");
    return true;
}

// Debits each pending account with what it still owes for transfer and credits the first collected
// sub-account at the same rate, credits summed per account; debits come in transferDue's key
// order, then the credits. A rate without a collected sub-account refuses the whole folio.
std::vector<ProposedLine> collectionFolio(store::Db& db, const G50Settings& settings, const G50& g,
                                          std::string& refusal) {
    std::vector<ProposedLine> lines;
    std::map<std::string, long long> collected;
    for (const auto& [key, v] : g.transferDue) {
        const auto account = subAccountOf(db, settings, VatKind::Collected, key.second);
        if (!account) {
            refusal = "Aucun sous-compte de TVA collectée au taux de " + rateText(key.second) +
                      " : créez-le dans la table des sous-comptes.";
            return {};
        }
        lines.push_back({key.first, v, 0});
        collected[*account] += v;
    }
    for (const auto& [account, v] : collected)
        lines.push_back({account, 0, v});
    // An empty result always comes with a refusal text for the caller to show.
    if (lines.empty())
        refusal = "Aucune TVA de facture encaissée à virer pour " + monthText(g.year, g.month) + ".";
    return lines;
}

std::vector<ProposedLine> liquidationFolio(store::Db& db, const G50Settings& settings, const G50& g,
                                           const FiledG50& filed, std::string& refusal) {
    // The figures come from the filed copy; g gives only the year and month.
    auto figure = [&](const char* code) { return filed.figures.count(code) ? filed.figures.at(code) : 0; };
    std::map<std::string, long long> net; // debit positive
    const auto collected = monthMovements(db, settings, VatKind::Collected, g.year, g.month, true);
    const auto goods = monthMovements(db, settings, VatKind::GoodsServices, g.year, g.month, false);
    const auto assets = monthMovements(db, settings, VatKind::FixedAssets, g.year, g.month, false);
    long long collectedTotal = 0, goodsTotal = 0, assetsTotal = 0;
    // Collected accounts are debited with the month's credits and deductible accounts credited
    // with the month's debits, which clears both for the month.
    for (const auto& [a, v] : collected) {
        net[a] += v;
        collectedTotal += v;
    }
    for (const auto& [a, v] : goods) {
        net[a] -= v;
        goodsTotal += v;
    }
    for (const auto& [a, v] : assets) {
        net[a] -= v;
        assetsTotal += v;
    }
    // The month's accounts must still match the filing: collected credits against A, deductible
    // debits against E3B92 and E3B93; a later entry, or collected VAT in A not yet transferred
    // from pending, makes them differ.
    if (collectedTotal != figure("A") || goodsTotal != figure("E3B92") || assetsTotal != figure("E3B93")) {
        refusal = "Les comptes de TVA du mois ne sont plus ceux de la déclaration déposée (TVA collectée " +
                  amount(collectedTotal) + " pour " + amount(figure("A")) + " déclarés, déductible " +
                  amount(goodsTotal + assetsTotal) + " pour " + amount(figure("E3B92") + figure("E3B93")) +
                  ") : virez la TVA encaissée ou régularisez le mois suivant.";
        return {};
    }
    // Finds the first sub-account of a kind, setting the refusal text when there is none.
    auto need = [&](VatKind kind) -> std::optional<std::string> {
        const auto account = subAccountOf(db, settings, kind);
        if (!account)
            refusal =
                "Aucun sous-compte « " + vatKindTitle(kind) + " » : créez-le dans la table des sous-comptes.";
        return account;
    };
    if (const long long e3b91 = figure("E3B91")) {
        const auto credit = need(VatKind::Credit);
        if (!credit) return {};
        // Last month's credit is used up: credited to the credit account.
        net[*credit] -= e3b91;
    }
    // Typed deductions less typed regularisations go to the adjustment account, as a credit when
    // positive and a debit when negative.
    const long long typed =
        figure("E3B94") + figure("E3B95") + figure("E3B96") - figure("E3B97") - figure("E3B98");
    if (typed) {
        const auto adjustment = need(VatKind::Adjustment);
        if (!adjustment) return {};
        net[*adjustment] -= typed;
    }
    if (const long long toPay = figure("E3B00")) {
        const auto account = need(VatKind::ToPay);
        if (!account) return {};
        net[*account] -= toPay;
    }
    // A credit carried to the next month is debited to the credit account.
    if (const long long carried = figure("E3B99")) {
        const auto account = need(VatKind::Credit);
        if (!account) return {};
        net[*account] += carried;
    }
    std::vector<ProposedLine> lines;
    long long balance = 0;
    for (const auto& [account, v] : net) {
        if (v > 0) lines.push_back({account, v, 0});
        if (v < 0) lines.push_back({account, 0, -v});
        balance += v;
    }
    // Debits first, as the folio reads.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.debit > 0 && b.debit == 0; });
    // With consistent figures the lines balance: A = 1 900 and E3B92 = 500 give E3B00 = 1 400, so
    // a debit of 1 900 meets credits of 500 and 1 400. A nonzero balance refuses the folio.
    if (balance != 0) {
        refusal = "La liquidation ne s'équilibre pas (écart " + amount(balance) + ").";
        return {};
    }
    if (lines.empty()) refusal = "Rien à liquider pour " + monthText(g.year, g.month) + " (néant).";
    return lines;
}

std::optional<std::int64_t> recordProposedFolio(store::Db& db, ui::Dialogs& dialogs,
                                                const std::string& exercise, const G50& g,
                                                const std::string& label,
                                                const std::vector<ProposedLine>& lines) {
    // Nothing is posted for empty lines or when ui::yearMayChange refuses; otherwise the lines go
    // into one OD folio dated the month's last day, after a question listing them that defaults to
    // No.
    if (lines.empty() || !ui::yearMayChange(db, dialogs)) return std::nullopt;
    // The folio number is taken before the question, which shows it.
    const long long folio = entries::nextFolioNumber(db);
    const std::string date = store::formatDate({g.year, g.month, store::daysInMonth(g.year, g.month)});
    if (!dialogs.askYesNo("Confirmation",
                          "Passer le folio " + std::to_string(folio) + " « " + label + " » du " + date +
                              " (journal OD) ?" + proposedText(lines),
                          ui::Answer::No))
        return std::nullopt;
    entries::EntryForm form;
    form.folio = std::to_string(folio);
    form.exercise = exercise;
    for (const ProposedLine& l : lines) {
        form.date = date;
        form.journalCode = "OD";
        form.piece = "G50 " + monthText(g.year, g.month);
        form.account = l.account;
        form.label = label;
        form.debit = l.debit ? store::centimesToAmount(std::to_string(l.debit)) : "";
        form.credit = l.credit ? store::centimesToAmount(std::to_string(l.credit)) : "";
        // Line and due date are cleared for each line, while the folio stays the same so every
        // line joins one folio.
        form.line.clear();
        form.dueDate.clear();
        if (!entries::recordLine(db, dialogs, form)) {
            // A failure after the first line leaves the lines already recorded in place, so the
            // user is told the folio is incomplete.
            if (&l != &lines.front())
                dialogs.message("Erreur",
                                "Le folio " + form.folio +
                                    " est incomplet : complétez-le ou supprimez-le dans la saisie des "
                                    "écritures.");
            return std::nullopt;
        }
        entries::showFolio(db, form); // the next line joins this folio
    }
    dialogs.message("Confirmation", "Folio " + form.folio + " enregistré.");
    // The number of the folio recorded.
    return store::leadingInteger(form.folio);
}

} // namespace declarations
