#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "Models/Coding/PagedResponse.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/PagedList.h"

// The base of the view models that fill an endless list. It owns the steps of a page's load, so a
// view model says only which list, which load and which request:
//
//     void OrdersViewModel::loadOrders(bool refresh)
//     {
//         loadPage(paging, refresh ? PageLoad::refresh : PageLoad::next, [](int page, auto reply) {
//             NetworkService::getOrders(page, AppConstants::pageSize, std::nullopt, std::move(reply));
//         });
//     }
//
// The steps: nothing while a page of that list is out; loading shown (onLoading) while the page is
// out; a reply of a superseded load dropped; a failure reported (onError) with the rows kept; the
// page added (page 1 replaces the rows) and success reported (onSuccess, onUpdate).
class PagingViewModel : public BaseViewModel {
protected:
    // Whether a page's load shows as loading (onLoading); a list paged behind a screen that shows
    // its own progress asks for none.
    enum class PageProgress { shown, hidden };

    // Starts `load` on `paging` and sends its pages with `send(page, reply)` (PagedList::readPages).
    // `reply` takes the request's Result of either the rows (std::vector<T>) or a PagedResponse<T>
    // (its list is the page; a short page ends the paging, as for plain rows).
    template <class T, class Page, class Send>
    void loadPage(PagedList<T, Page>& paging, PageLoad load, Send send, PageProgress progress = PageProgress::shown) {
        loadPage<PagingViewModel>(
            paging, load, std::move(send),
            [&paging](PagingViewModel&, const PageTicket& ticket, auto page) {
                arrived(paging, ticket, std::move(page));
            },
            progress);
    }

    // A write's answer outranks a page of `paging` read before it: when one is still out, its reply
    // is dropped and `again(refresh)` asks anew (the view model's own load: page 1 again, with
    // `refresh` true, when a refresh was out, else the same page), so that what comes holds what
    // the write changed. Nothing happens while no page is out.
    template <class Paging, class Again>
    void readPageAgainAfterWrite(Paging& paging, Again again) {
        if (!paging.isLoading()) return;
        const bool refresh = paging.isReadingFirstPageAgain();
        paging.cancel();
        again(refresh);
    }

    // What a view model that keeps no note of a failed page does with one.
    struct NoFailureNote {
        template <class Derived>
        void operator()(Derived&, const NetworkError&) const {}
    };

    // The same steps for a page that the view model files itself: a reply that counts and succeeded
    // goes to `arrive(self, ticket, reply)`, with `self` as a Derived&, which hands the page to
    // `paging.arrived` (a page narrowed before it shows, one that fills several lists or counts
    // against a total, one that updates a figure of its own); onSuccess follows. For a PagedList
    // the reply is the rows of the ticket's pages (std::vector<T>), for a bare cursor the request's. A reply that
    // counts and failed goes to `failed(self, error)` before onError (a view model with several
    // loads notes which one failed). `paging` is a PagedList or a bare PageCursor.
    template <class Derived, class Paging, class Send, class Arrive, class Failed = NoFailureNote>
    void loadPage(Paging& paging, PageLoad load, Send send, Arrive arrive, PageProgress progress = PageProgress::shown,
                  Failed failed = {}) {
        const std::optional<PageTicket> ticket = paging.begin(load);
        if (!ticket) return;
        const bool shown = progress == PageProgress::shown;
        if (shown) setLoading(true);
        // `paging` is a member of this view model: the reply reaches it only while it exists.
        auto reply = whileAlive<Derived>([&paging, ticket = *ticket, shown, arrive = std::move(arrive),
                                          failed = std::move(failed)](Derived& self, auto result) mutable {
            if (!paging.accept(ticket)) return;
            if (shown) self.setLoading(false);
            if (!result) {
                failed(self, result.error());
                self.handleError(result.error());
                return;
            }
            arrive(self, ticket, std::move(*result));
            self.notifySuccess();
        });
        // A list's refresh reads every page it shows, as one answer of their rows; a bare cursor's
        // load is one page.
        if constexpr (requires { Paging::readPages(*ticket, std::move(send), std::move(reply)); })
            Paging::readPages(*ticket, std::move(send), std::move(reply));
        else send(static_cast<int>(ticket->page), std::move(reply));
    }

private:
    template <class T, class Page>
    static void arrived(PagedList<T, Page>& paging, const PageTicket& ticket, std::vector<T> rows) {
        paging.arrived(ticket, std::move(rows));
    }
};
