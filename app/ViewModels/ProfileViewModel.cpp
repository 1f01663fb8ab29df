/*
 * Signs a user in, reads and changes the profile, reads the statistics, and answers two forms by
 * local checks. Network replies come back through whileAlive, and the ones that carry a user
 * update both CacheService, without the tokens, and currentUser. The profile and statistics loads
 * each pass through a LoadTicket, so that only the latest reply of each kind counts. The local
 * checks go through answerLater, which involves neither the network nor the view model.
 */
#include "ViewModels/ProfileViewModel.h"

#include <utility>

#include "Services/CacheService.h"
#include "Services/Endpoints/AccountEndpoints.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Text.h"

namespace {

// The user as the session keeps it: the tokens live in their own items, never twice.
UserItem withoutTokens(UserItem user) {
    // `user` is the function's own copy, so the caller's value keeps its tokens; login and
    // loadUserProfile still move the full reply into currentUser afterwards.
    user.token.reset();
    user.refreshToken.reset();
    return user;
}

// Takes an answer already worked out and delivers it on the main queue after the delay. The queued
// block holds the completion and the answer but not the view model, so it does not depend on that
// still existing.
void answerLater(std::function<void(bool)> completion, bool answer) {
    core::DispatchQueue::main().asyncAfter(ProfileViewModel::localCheckDelay,
                                           [completion = std::move(completion), answer] {
                                               if (completion) completion(answer);
                                           });
}

} // namespace

ProfileViewModel::ProfileViewModel() = default;

ProfileViewModel::~ProfileViewModel() = default;

void ProfileViewModel::login(std::string username, std::string password, std::function<void(bool)> completion) {
    NetworkService::login(std::move(username), std::move(password),
                          whileAlive<ProfileViewModel>(
                              [completion = std::move(completion)](ProfileViewModel& self, Result<UserItem> result) {
                                  CacheService& session = CacheService::shared();
                                  // A success whose token is absent or empty is turned into a
                                  // failure here, so that it leaves through the same error branch
                                  // as a failed request. A request that failed by itself skips
                                  // this block, and the stored session stays as it was.
                                  if (result && (!result->token || result->token->empty())) {
                                      // The back end said yes but handed over nothing to sign in with.
                                      session.clearUser();
                                      result = std::unexpected(NetworkError::noData());
                                  }
                                  if (!result) {
                                      self.handleError(result.error());
                                      if (completion) completion(false);
                                      return;
                                  }
                                  // Both tokens in one write (the sign-in reply's tokens were checked when it was read).
                                  session.setSession(*result->token, result->refreshToken);
                                  // Both writes to the session read `*result`, so they have to
                                  // come before the move into currentUser below.
                                  session.setCurrentUser(withoutTokens(*result));
                                  self.currentUser = std::move(*result);
                                  self.notifySuccess();
                                  if (completion) completion(true);
                              }));
}

void ProfileViewModel::loadUserProfile(std::function<void(Result<void>)> answered) {
    setLoading(true);
    NetworkService::getUserProfile(whileAlive<ProfileViewModel>(
        profileLoad.begin([answered = std::move(answered)](ProfileViewModel& self, Result<UserItem> result) {
            // A reply that a later load superseded does not get this far, so the loading state is
            // ended by the reply of the latest load.
            self.setLoading(false);
            if (!result) {
                // The error is passed on without being moved, because `answered` needs it again on
                // the next line.
                self.handleError(result.error());
                if (answered) answered(std::unexpected(result.error()));
                return;
            }
            CacheService::shared().setCurrentUser(withoutTokens(*result));
            self.currentUser = std::move(*result);
            self.notifySuccess();
            // The empty braces make a Result<void> that holds success.
            if (answered) answered({});
        })));
}

// Uses a ticket separate from the profile's, so both loads can be out together without one
// dropping the other's reply. The figures are kept in userStats alone; nothing is written to
// CacheService.
void ProfileViewModel::loadUserStats(std::function<void(Result<void>)> answered) {
    NetworkService::getUserStats(whileAlive<ProfileViewModel>(
        statsLoad.begin([answered = std::move(answered)](ProfileViewModel& self, Result<UserStatsItem> result) {
            if (!result) {
                self.handleError(result.error());
                if (answered) answered(std::unexpected(result.error()));
                return;
            }
            self.userStats = std::move(*result);
            self.notifyUpdate();
            if (answered) answered({});
        })));
}

void ProfileViewModel::updateProfile(std::optional<std::string> nickname, std::optional<std::string> bio,
                                     std::optional<std::string> avatar, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::updateUserProfile(
        std::move(nickname), std::move(bio), std::move(avatar),
        whileAlive<ProfileViewModel>([completion = std::move(completion)](ProfileViewModel& self, Result<bool> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                if (completion) completion(false);
                return;
            }
            // An answer of false is not an error: it reaches the completion without a success
            // notification. On true, neither currentUser nor the stored user is changed here, so
            // the new values show up only after another loadUserProfile.
            if (*result) self.notifySuccess();
            if (completion) completion(*result);
        }));
}

void ProfileViewModel::verifyRealName(std::string realName, std::string idCard, std::function<void(bool)> completion) {
    // The check is made at the time of the call and only its answer waits. An ID of 14 characters
    // fails and one of 15 passes.
    answerLater(std::move(completion), !realName.empty() && core::Text::graphemeCount(idCard) > 14);
}

void ProfileViewModel::registerUser(std::string username, std::string password, std::optional<std::string>,
                                    std::optional<std::string>, std::function<void(bool)> completion) {
    // Here the bound is inclusive: a password of 5 characters fails and one of 6 passes. The two
    // unnamed parameters take no part in the answer.
    answerLater(std::move(completion), !username.empty() && core::Text::graphemeCount(password) >= 6);
}
