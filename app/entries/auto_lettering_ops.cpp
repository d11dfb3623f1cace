#include "entries/auto_lettering_ops.h"

#include "entries/consecutive_sums.h"
#include "entries/lettering_ops.h"
#include "store/amounts.h"
#include "store/checked.h"
#include "store/dates.h"
#include "store/lettering.h"
#include "ui/year_guard.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace entries {

namespace {

std::int64_t amountOf(const store::BookLine& line) {
    return line.debit != 0 ? line.debit : line.credit;
}

const char* ruleText(AutoRule rule) {
    switch (rule) {
    case AutoRule::Piece:
        return "même pièce";
    case AutoRule::Amount:
        return "même montant";
    case AutoRule::Sum:
        return "somme de factures";
    }
    return "";
}

// SQLite's page cache on imp.db, larger while every lettrable account is read and lettered: an account's
// lines, due dates and matches lie on pages spread over the file, and with the default 2 MiB the same
// pages are read again from the system account after account, more often the larger the year.
class LargerCache {
  public:
    explicit LargerCache(store::Db& db) : db_(db) {
        before_ = db.scalar(store::kEntries, "pragma cache_size");
        db.query(store::kEntries, "select 1 where 0");
        db.update(store::kEntries, "pragma cache_size=" + std::to_string(kKiB));
    }
    ~LargerCache() { release(); }
    // The default again, before a sort that would take as much.
    void release() {
        if (released_) return;
        released_ = true;
        db_.update(store::kEntries, "pragma cache_size=" + std::to_string(before_));
    }

  private:
    static constexpr int kKiB = -32768; // negative: in KiB
    store::Db& db_;
    std::int64_t before_ = 0;
    bool released_ = false;
};

} // namespace

std::vector<Proposal> proposeFor(const std::string& account, const std::vector<store::BookLine>& lines) {
    // The open lines in date order; lines of a code (partial ones too) are not proposed.
    std::vector<const store::BookLine*> open;
    for (const store::BookLine& line : lines)
        if (line.code.empty() && (line.debit != 0 || line.credit != 0)) open.push_back(&line);
    std::stable_sort(open.begin(), open.end(), [](const store::BookLine* a, const store::BookLine* b) {
        return a->datenum != b->datenum ? a->datenum < b->datenum : a->key < b->key;
    });
    std::vector<bool> used(open.size());
    // Each rule's sets, by the position of their first line.
    std::vector<Proposal> out;
    auto propose = [&](AutoRule rule, std::vector<std::size_t> set,
                       std::vector<std::pair<std::size_t, Proposal>>& into) {
        std::sort(set.begin(), set.end());
        Proposal p{account, rule, {}, 0, open[set.front()]->date};
        for (std::size_t i : set) {
            used[i] = true;
            p.lines.push_back(open[i]->key);
            p.amount += open[i]->debit;
        }
        into.emplace_back(set.front(), std::move(p));
    };
    auto flush = [&](std::vector<std::pair<std::size_t, Proposal>>& sets) {
        std::stable_sort(sets.begin(), sets.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [first, p] : sets)
            out.push_back(std::move(p));
    };

    // The same piece reference, balanced.
    {
        std::vector<std::pair<std::size_t, Proposal>> sets;
        std::unordered_map<std::string, std::vector<std::size_t>> byPiece;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const std::string piece = store::trim(open[i]->piece);
            if (!piece.empty()) byPiece[piece].push_back(i);
        }
        for (const auto& [piece, group] : byPiece) {
            if (group.size() < 2) continue;
            std::int64_t net = 0;
            bool debit = false, credit = false;
            for (std::size_t i : group) {
                net += open[i]->net();
                debit = debit || open[i]->debit != 0;
                credit = credit || open[i]->credit != 0;
            }
            if (net == 0 && debit && credit) propose(AutoRule::Piece, group, sets);
        }
        flush(sets);
    }

    // One debit and one credit of the same amount: the oldest with the oldest.
    {
        std::vector<std::pair<std::size_t, Proposal>> sets;
        std::unordered_map<std::int64_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>>
            byAmount;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (used[i]) continue;
            auto& sides = byAmount[amountOf(*open[i])];
            (open[i]->debit != 0 ? sides.first : sides.second).push_back(i);
        }
        for (const auto& [amount, sides] : byAmount)
            for (std::size_t k = 0; k < std::min(sides.first.size(), sides.second.size()); ++k)
                propose(AutoRule::Amount, {sides.first[k], sides.second[k]}, sets);
        flush(sets);
    }

    // A line equal to the sum of consecutive open lines on the other side, credits first.
    {
        std::vector<std::pair<std::size_t, Proposal>> sets;
        for (const bool creditPays : {true, false}) {
            std::vector<std::size_t> others; // the other side, in date order
            for (std::size_t i = 0; i < open.size(); ++i)
                if (!used[i] && (open[i]->debit != 0) == creditPays) others.push_back(i);
            std::vector<std::int64_t> amounts;
            for (std::size_t i : others)
                amounts.push_back(amountOf(*open[i]));
            ConsecutiveSums runs(std::move(amounts), kMostLinesInASum);
            for (std::size_t p = 0; p < open.size(); ++p) {
                if (used[p] || (open[p]->credit != 0) != creditPays) continue;
                const std::optional<std::vector<std::size_t>> run = runs.takeEarliest(amountOf(*open[p]));
                if (!run) continue;
                std::vector<std::size_t> set;
                for (std::size_t k : *run)
                    set.push_back(others[k]);
                set.push_back(p);
                propose(AutoRule::Sum, set, sets);
            }
        }
        flush(sets);
    }
    return out;
}

Proposals proposeLettering(store::Db& db, ui::Dialogs& dialogs, const std::string& account,
                           const store::Progress& progress) {
    Proposals out;
    if (!ui::yearMayChange(db, dialogs)) return out;
    std::vector<std::string> accounts;
    const std::string number = store::trim(account);
    if (number.empty()) {
        auto all = store::lettrableAccounts(db);
        if (!all) return out;
        accounts = std::move(*all);
    } else {
        if (!isLettrableAccount(db, dialogs, number)) return out;
        accounts.push_back(number);
    }
    const std::uint64_t failures = db.failures();
    const LargerCache cache(db);
    for (std::size_t a = 0; a < accounts.size(); ++a) {
        if (progress) progress(int(a), int(accounts.size()));
        const auto lines = store::letteredLinesOf(db, accounts[a], std::nullopt, false);
        if (!lines) return {};
        for (Proposal& p : proposeFor(accounts[a], *lines)) {
            ++out.counts[std::size_t(p.rule)];
            out.sets.push_back(std::move(p));
        }
    }
    if (progress) progress(int(accounts.size()), int(accounts.size()));
    if (db.failures() != failures) return {};
    out.shown = true;
    return out;
}

std::string proposalCountText(const Proposals& proposals) {
    return std::to_string(proposals.sets.size()) +
           " proposition(s) : " + std::to_string(proposals.counts[0]) + " par pièce, " +
           std::to_string(proposals.counts[1]) + " par montant, " + std::to_string(proposals.counts[2]) +
           " par somme";
}

ui::GridRows proposalRows(const Proposals& proposals) {
    ui::GridRows rows;
    for (const Proposal& p : proposals.sets)
        rows.push_back(ui::GridRow({p.account, ruleText(p.rule), std::to_string(p.lines.size()),
                                    store::formatCentimes(p.amount), p.date}));
    return rows;
}

std::optional<std::size_t> acceptProposals(store::Db& db, ui::Dialogs& dialogs, const Proposals& proposals,
                                           const std::vector<std::size_t>& chosen,
                                           const store::Progress& progress) {
    if (!ui::yearMayChange(db, dialogs)) return std::nullopt;
    // The chosen sets by account, each account's in the order proposed.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<const Proposal*>> byAccount;
    auto take = [&](const Proposal& p) {
        auto [it, fresh] = byAccount.try_emplace(p.account);
        if (fresh) order.push_back(p.account);
        it->second.push_back(&p);
    };
    if (chosen.empty())
        for (const Proposal& p : proposals.sets)
            take(p);
    else
        for (std::size_t i : chosen)
            if (i < proposals.sets.size()) take(proposals.sets[i]);
    if (order.empty()) {
        dialogs.message("Erreur", "Aucune proposition choisie !");
        return std::nullopt;
    }
    const std::string date = store::formatDate(store::today());
    std::size_t lettered = 0;
    LargerCache cache(db);
    const bool written = inLetteringTransaction(db, [&](store::TrailWriter& writer) {
        store::LetteringBatch batch(db, writer);
        for (std::size_t a = 0; a < order.size(); ++a) {
            if (progress) progress(int(a), int(order.size()));
            const std::string& account = order[a];
            // Read again under the write lock: what changed since the proposal is passed over.
            const auto lines = store::letteredLinesOf(db, account, std::nullopt, false);
            auto code = store::nextCodeOf(db, account);
            if (!lines || !code) return false;
            std::unordered_map<store::LineKey, const store::BookLine*, store::LineKeyHash> byKey;
            byKey.reserve(lines->size());
            for (const store::BookLine& line : *lines)
                byKey[line.key] = &line;
            // One record for the account's sets: a year's automatic lettrage is tens of thousands of them.
            std::vector<store::Match> added;
            for (const Proposal* p : byAccount[account]) {
                std::int64_t net = 0;
                bool open = true;
                for (const store::LineKey& key : p->lines) {
                    const auto it = byKey.find(key);
                    open = open && it != byKey.end() && it->second->code.empty();
                    if (!open) break;
                    net += it->second->net();
                }
                if (!open || net != 0) continue;
                for (const store::LineKey& key : p->lines) {
                    added.push_back({key, account, *code, false, date});
                    byKey.erase(key);
                }
                *code = store::nextLetteringCode(*code);
                ++lettered;
            }
            if (!batch.add(added)) return false;
        }
        // The matches go in in the table's order: the default cache is enough, and SQLite's sort of them
        // would otherwise take as much again.
        cache.release();
        return batch.finish();
    });
    if (progress) progress(int(order.size()), int(order.size()));
    if (!written) return std::nullopt;
    return lettered;
}

} // namespace entries
