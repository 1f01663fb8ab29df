/*
 * Exercises the constraint solver through its public calls, plus one check on the row storage
 * beneath it. The usual path is to build constraints over fresh variables, add them to a solver,
 * call updateVariables so the solution reaches the variables, and compare value() with worked
 * numbers. Tables of cases hold the variations: strengths, conflicts, removal, edit variables and
 * constants moved in place. The in-place tests also need an independent answer, so they run a
 * second solver from the same constraints and expect agreement. Results are read only after
 * updateVariables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/layout/cassowary/Solver.h"
#include "platform/ui/layout/cassowary/SolverRow.h"

using namespace ui::cassowary;

namespace {

// The solver's own constraint, not the layout's ui::Constraint (which other layout tests see).
using Constraint = ui::cassowary::Constraint;

// A new set is made for each case so no value or constraint carries over. Builders take it by
// reference because the constraints must concern the same variables the test reads afterwards.
struct Vars {
    Variable x{"x"}, y{"y"}, z{"z"};
};

TEST(SolverTest, SolvesSystemsByRelationAndStrength) {
    struct Case {
        // Shown through SCOPED_TRACE, so a failure in the loop says which row of the table it came
        // from.
        std::string name;
        std::function<std::vector<Constraint>(Vars&)> build;
        // Expected values after the update. Each system pins all three variables, often with a
        // plain y == 0 or z == 0, so that there is one answer to compare with.
        double x, y, z;
    };
    const std::vector<Case> cases{
        {"chained equalities",
         [](Vars& v) {
             return std::vector{v.x == 10, v.y == v.x + 5, v.z == v.x + v.y};
         },
         10, 15, 25},
        {"multiplier and division",
         [](Vars& v) {
             // Division and multiplication give coefficients of the variable: 300 * 0.5 = 150 and
             // 300 / 3 - 4 = 96.
             return std::vector{v.x == 300, v.y == v.x * 0.5, v.z == v.x / 3 - 4};
         },
         300, 150, 96},
        {"inequality wins over a weak wish",
         [](Vars& v) {
             // A constraint with no strength attached is required, so x cannot go down to the 0 it
             // is weakly wished to be and stops at the nearest allowed value, 10.
             return std::vector{v.x >= 10, (v.x == 0) | Strength::weak(), v.y == 0, v.z == 0};
         },
         10, 0, 0},
        {"upper bound over a strong wish",
         [](Vars& v) {
             return std::vector{v.x <= 40, (v.x == 90) | Strength::strong(), v.y == 0, v.z == 0};
         },
         40, 0, 0},
        {"higher priority wins",
         [](Vars& v) {
             // The wishes cannot both hold, and no compromise between 50 and 100 is accepted: the
             // stronger one is met in full.
             return std::vector{(v.x == 100) | Strength(750), (v.x == 50) | Strength(250), v.y == 0, v.z == 0};
         },
         100, 0, 0},
        {"999 yields to required",
         [](Vars& v) {
             // Even 999, the highest optional strength used here, must lose outright to a required
             // constraint rather than pull x part of the way towards 100.
             return std::vector{(v.x == 100) | Strength(999), v.x == 50, v.y == 0, v.z == 0};
         },
         50, 0, 0},
        {"many low priorities cannot outvote one higher",
         [](Vars& v) {
             // If strengths were plain weights, forty wishes of 250 would add up to 10000 against
             // 750 and drag x to 500. Expecting 10 demands that a higher strength outrank the sum
             // of the lower ones.
             std::vector<Constraint> list{(v.x == 10) | Strength(750), v.y == 0, v.z == 0};
             for (int i = 0; i < 40; ++i) list.push_back((v.x == 500) | Strength(250));
             return list;
         },
         10, 0, 0},
        {"two optional inequalities share the room",
         [](Vars& v) {
             // Meeting both wishes would need 70 + 60 = 130 out of 100. The stronger one is met
             // first and y gets the remaining 30, as close to 60 as it can come.
             return std::vector{v.x + v.y == 100, (v.x >= 70) | Strength(750), (v.y >= 60) | Strength(250), v.z == 0};
         },
         70, 30, 0},
        {"redundant required equalities are accepted",
         [](Vars& v) {
             // The third equality already follows from the first two. It must be accepted as
             // adding nothing, not reported as a conflict, and x == 7 then fixes all three.
             return std::vector{v.x == v.y, v.y == v.z, v.z == v.x, v.x == 7};
         },
         7, 7, 7},
        {"centre between bounds",
         [](Vars& v) {
             // y * 2 = 20 + 220 gives y = 120. The coefficient sits on the variable being solved
             // for, so the solver has to divide by it.
             return std::vector{v.x == 20, v.z == 220, v.y * 2 == v.x + v.z};
         },
         20, 120, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vars v;
        Solver solver;
        // Stops at the first refused constraint, since the values of a partly built system would
        // mean nothing.
        for (const auto& constraint : c.build(v)) ASSERT_TRUE(solver.addConstraint(constraint).has_value());
        solver.updateVariables();
        EXPECT_NEAR(v.x.value(), c.x, 1e-6);
        EXPECT_NEAR(v.y.value(), c.y, 1e-6);
        EXPECT_NEAR(v.z.value(), c.z, 1e-6);
    }
}

// A refused constraint must have no effect at all: it is not held, the old solution stands and
// later additions work. The full constructor is used here because it attaches the names by which
// the conflicts are recognised.
TEST(SolverTest, ConflictingRequiredConstraintIsRejectedAndNamesWhatItContradicts) {
    struct Case {
        std::string name;
        std::function<std::vector<Constraint>(Vars&)> existing;
        std::function<Constraint(Vars&)> rejected;
        // Must be listed in alphabetical order, because the reported names are sorted before the
        // comparison.
        std::vector<std::string> conflicts;
        // Value of x that has to survive the refusal.
        double x;
    };
    const std::vector<Case> cases{
        {"two equalities",
         [](Vars& v) { return std::vector{Constraint(v.x - 10, Relation::Equal, Strength::required(), "a")}; },
         [](Vars& v) { return Constraint(v.x - 20, Relation::Equal, Strength::required(), "b"); },
         {"a"},
         10},
        {"bounds that cross",
         [](Vars& v) {
             // The constraint on y has no part in the clash and must not be named: only "min"
             // stands against x <= 5. Nothing pulls x upwards, and it is expected to rest on its
             // bound of 10.
             return std::vector{Constraint(v.x - 10, Relation::GreaterThanOrEqual, Strength::required(), "min"),
                                Constraint(v.y, Relation::Equal, Strength::required(), "y")};
         },
         [](Vars& v) { return Constraint(v.x - 5, Relation::LessThanOrEqual, Strength::required(), "max"); },
         {"min"},
         10},
        {"through a chain",
         [](Vars& v) {
             // Here y = 10 + 5 = 15, so y >= 40 cannot hold. Both existing constraints are to
             // blame, since without either one y could reach 40, and so both are named.
             return std::vector{Constraint(v.x - 10, Relation::Equal, Strength::required(), "x"),
                                Constraint(v.y - v.x - 5, Relation::Equal, Strength::required(), "y")};
         },
         [](Vars& v) { return Constraint(v.y - 40, Relation::GreaterThanOrEqual, Strength::required(), "tall"); },
         {"x", "y"},
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vars v;
        Solver solver;
        for (const auto& constraint : c.existing(v)) ASSERT_TRUE(solver.addConstraint(constraint).has_value());
        // Kept in a variable so that hasConstraint below asks about the very constraint that was
        // offered; building it again would give a different one.
        const Constraint rejected = c.rejected(v);
        auto result = solver.addConstraint(rejected);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, SolverError::Kind::UnsatisfiableConstraint);
        std::vector<std::string> names;
        for (const auto& conflict : result.error().conflicts) names.push_back(conflict.name());
        // The order in which conflicts are reported is not part of what is tested.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.conflicts);
        EXPECT_FALSE(solver.hasConstraint(rejected));

        // The solver carries on with what it had, and still takes new work.
        solver.updateVariables();
        EXPECT_NEAR(v.x.value(), c.x, 1e-6);
        // z = 2 * 10 = 20 is only reached if the refused constraint left nothing behind in the
        // solver's state.
        ASSERT_TRUE(solver.addConstraint(v.z == v.x * 2).has_value());
        solver.updateVariables();
        EXPECT_NEAR(v.z.value(), 2 * c.x, 1e-6);
    }
}

TEST(SolverTest, RemovingConstraintsReleasesTheirEffect) {
    Vars v;
    Solver solver;
    // Kept as named objects because removal needs the same constraint that was added.
    const Constraint floor = v.x >= 100;
    const Constraint wish = (v.x == 10) | Strength::weak();
    const Constraint link = v.y == v.x + 1;
    // The wish goes in before the floor, so x has to be pushed from 10 up to 100 when the required
    // bound arrives.
    ASSERT_TRUE(solver.addConstraint(wish));
    ASSERT_TRUE(solver.addConstraint(floor));
    ASSERT_TRUE(solver.addConstraint(link));
    solver.updateVariables();
    EXPECT_NEAR(v.x.value(), 100, 1e-6);
    EXPECT_NEAR(v.y.value(), 101, 1e-6);

    // With the floor gone the weak wish applies again: x returns to 10, and y follows through the
    // link to 11.
    ASSERT_TRUE(solver.removeConstraint(floor));
    solver.updateVariables();
    EXPECT_NEAR(v.x.value(), 10, 1e-6);
    EXPECT_NEAR(v.y.value(), 11, 1e-6);

    // Adding and removing in a loop leaves the same answer (no drift, no leftovers).
    for (int i = 0; i < 200; ++i) {
        // Each temporary equality is required and so overrides the weak wish while it is held.
        // Leftover rows or rounding from 200 rounds would show up in x or in the count below.
        const Constraint temporary = v.x == static_cast<double>(i);
        ASSERT_TRUE(solver.addConstraint(temporary));
        ASSERT_TRUE(solver.removeConstraint(temporary));
    }
    solver.updateVariables();
    EXPECT_NEAR(v.x.value(), 10, 1e-6);
    // The wish and the link remain.
    EXPECT_EQ(solver.constraintCount(), 2u);

    // The floor was removed earlier and the link is still held, so these two calls must fail with
    // different kinds of error.
    EXPECT_EQ(solver.removeConstraint(floor).error().kind, SolverError::Kind::UnknownConstraint);
    EXPECT_EQ(solver.addConstraint(link).error().kind, SolverError::Kind::DuplicateConstraint);
}

// Two constraints with the same content are separate when built separately: adding the copy is no
// duplicate, and removing the original leaves the copy in force.
TEST(SolverTest, DuplicatesKeepHoldingWhenTheOriginalsGo) {
    // Rebuilding a set of constraints adds the new copies before the old ones leave.
    Variable start("start"), end("end"), gap("gap"), length("length");
    Solver solver;
    ASSERT_TRUE(solver.addConstraint(start == 0));
    ASSERT_TRUE(solver.addConstraint(end == 300));
    ASSERT_TRUE(solver.addConstraint((length == 50) | Strength(750)));
    ASSERT_TRUE(solver.addConstraint((gap <= 10) | Strength(250)));
    const std::vector<Constraint> originals{start + gap + length == end, gap >= 0};
    for (const auto& c : originals) ASSERT_TRUE(solver.addConstraint(c));
    // Written exactly like the originals but constructed anew, which is what gives them an
    // identity of their own.
    const std::vector<Constraint> copies{start + gap + length == end, gap >= 0};
    for (const auto& c : copies) ASSERT_TRUE(solver.addConstraint(c));
    for (const auto& c : originals) ASSERT_TRUE(solver.removeConstraint(c));
    solver.updateVariables();
    // The copies alone must still tie the chain to 300. The length keeps its 50 at strength 750,
    // so the gap takes 250 and breaks its weaker wish to stay within 10.
    EXPECT_NEAR(gap.value() + length.value(), 300, 1e-6);
    EXPECT_NEAR(length.value(), 50, 1e-6);
    // Once the copies go too, nothing stretches the gap any more and it falls back to its optional
    // limit of 10.
    for (const auto& c : copies) ASSERT_TRUE(solver.removeConstraint(c));
    solver.updateVariables();
    EXPECT_NEAR(gap.value(), 10, 1e-6);
}

TEST(SolverTest, EditVariablesFollowSuggestionsWithinRequiredBounds) {
    // A slider in a track: left + 10 <= right, 0 <= left, right <= 100, middle halfway.
    Variable left("left"), middle("middle"), right("right");
    Solver solver;
    for (const auto& c :
         {middle * 2 == left + right, left + 10 <= right, left >= 0, right <= 100, (left == 20) | Strength::weak()}) {
        ASSERT_TRUE(solver.addConstraint(c));
    }
    // Strong lies between the weak wish on left and the required bounds: the middle follows the
    // suggestion even if left must give way, but stops where the track ends.
    ASSERT_TRUE(solver.addEditVariable(middle, Strength::strong()));

    struct Case {
        double suggested, left, middle, right;
    };
    // All cases run on one solver in this order, each starting from the last solution. For 50,
    // left stays 20 and right = 2 * 50 - 20 = 80. For 10, the sum is 20 and the width at least 10,
    // so left gives way to 5. For -20, the lowest possible middle is (0 + 10) / 2 = 5; for 99 the
    // highest is (90 + 100) / 2 = 95. The final 30 shows that a clamped suggestion does not stick.
    const Case cases[] = {
        {50, 20, 50, 80}, {10, 5, 10, 15}, {-20, 0, 5, 10}, {99, 90, 95, 100}, {30, 20, 30, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        ASSERT_TRUE(solver.suggestValue(middle, c.suggested));
        solver.updateVariables();
        EXPECT_NEAR(left.value(), c.left, 1e-6);
        EXPECT_NEAR(middle.value(), c.middle, 1e-6);
        EXPECT_NEAR(right.value(), c.right, 1e-6);
    }

    EXPECT_EQ(solver.addEditVariable(middle, Strength::strong()).error().kind,
              SolverError::Kind::DuplicateEditVariable);
    // left is not an edit variable yet, so the strength is the only ground for refusal. A required
    // edit could not yield to the bounds as the cases above do.
    EXPECT_EQ(solver.addEditVariable(left, Strength::required()).error().kind, SolverError::Kind::RequiredEditStrength);
    EXPECT_EQ(solver.suggestValue(right, 1).error().kind, SolverError::Kind::UnknownEditVariable);

    ASSERT_TRUE(solver.removeEditVariable(middle));
    solver.updateVariables();
    EXPECT_NEAR(left.value(), 20, 1e-6) << "the weak wish takes over once the edit is gone";
    EXPECT_FALSE(solver.hasEditVariable(middle));
}

TEST(SolverTest, SameCallsGiveTheSameSolution) {
    // An underdetermined system: only the pivot order picks the answer, so it must be fixed.
    auto solve = [] {
        // Variables and solver are new in each call, so the answer may not depend on particular
        // objects or their ids. Both 45, 45, 0 and 0, 0, 90 satisfy everything, for instance.
        Variable a("a"), b("b"), c("c");
        Solver solver;
        for (const auto& constraint : {a + b + c == 90, a >= 0, b >= 0, c >= 0, (a == b) | Strength::weak()}) {
            // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
            // lambda returns a vector.
            EXPECT_TRUE(solver.addConstraint(constraint));
        }
        solver.updateVariables();
        return std::vector{a.value(), b.value(), c.value()};
    };
    const auto first = solve();
    // Compared exactly, with no tolerance: the same calls must do the same arithmetic in the same
    // order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(solve(), first);
}

// Returns a new constraint with the same terms, relation and strength but another constant; the
// name is not carried over. The constant is the one inside the expression, so for x - 64 == 0
// passing -80 means x == 80. It replaces the old constant and is not added to it.
Constraint withConstant(const Constraint& constraint, double constant) {
    return Constraint(Expression(constraint.expression().terms(), constant), constraint.relation(),
                      constraint.strength());
}

TEST(SolverTest, ConstantMovedInPlaceEndsWhereRemovingAndAddingDoes) {
    // Each system has one constraint (the last) whose constant moves; the in-place move must
    // agree with removing it and adding the replacement, or decline and leave the solver as it was.
    struct Case {
        std::string name;
        std::function<std::vector<Constraint>(Vars&)> build;
        // New constant for the last constraint, with the sign it has inside the expression.
        double constant;
        // Whether replaceConstant should accept the move. False means it must decline and change
        // nothing.
        bool inPlace;
    };
    const std::vector<Case> cases{
        {"required equality others follow",
         [](Vars& v) {
             // x goes from 64 to 80, and the two equalities carry the move on to y = 88 and z =
             // 108.
             return std::vector{v.y == v.x + 8, v.z == v.y + 20, v.x - 64 == 0};
         },
         -80, true},
        {"required bound that starts to hold others back",
         [](Vars& v) {
             // The bound of 200 is idle while x sits at its wish of 100. At 40 it starts to bind,
             // so x becomes 40 and y 50.
             return std::vector{(v.x == 100) | Strength::strong(), v.y == v.x + 10, v.z == 0, v.x - 200 <= 0};
         },
         -40, true},
        {"required bound released",
         [](Vars& v) {
             // The opposite direction: x is held at 40, and a bound of 300 lets it go only as far
             // as its wish of 100.
             return std::vector{(v.x == 100) | Strength::strong(), v.y == 0, v.z == 0, v.x - 40 <= 0};
         },
         -300, true},
        {"optional equality against a weaker wish",
         [](Vars& v) {
             return std::vector{(v.x == 10) | Strength::weak(), v.y == v.x * 2, v.z == 5,
                                (v.x - 30 == 0) | Strength(750)};
         },
         -45, true},
        {"optional bound",
         [](Vars& v) {
             return std::vector{(v.x == 50) | Strength::weak(), v.y == v.x, v.z == 1, (v.x - 20 >= 0) | Strength(500)};
         },
         -70, true},
        {"a split nothing decides",
         [](Vars& v) {
             // The extra 20 could go to x, to y or to both, and no wish prefers one. The in-place
             // move must decline instead of picking a split that a rebuild might not pick.
             return std::vector{v.x >= 0, v.y >= 0, v.z == 0, v.x + v.y - 100 == 0};
         },
         -120, false},
        {"equal wishes pulling apart",
         [](Vars& v) {
             // Every split of 30 between x and y misses the two medium wishes by the same total,
             // so the optimum is again not unique.
             return std::vector{(v.x == 0) | Strength::medium(), (v.y == 0) | Strength::medium(), v.z == 0,
                                v.x + v.y - 10 == 0};
         },
         -30, false},
        {"a required position while a size is left open",
         [](Vars& v) {
             // y may be anything from 20 up, yet the move is expected to succeed: x is fixed by
             // its own equality, so the open choice does not stand in its way.
             return std::vector{v.y >= 20, v.z == v.x + v.y, v.x - 8 == 0};
         },
         -30, true},
        {"a required position followed through a chain while sizes are left open",
         [](Vars& v) {
             return std::vector{v.y - v.x >= 10, (v.z - v.y <= 40) | Strength::weak(), v.z >= v.y, v.x - 8 == 0};
         },
         -24, true},
        {"required bound beyond another required one",
         [](Vars& v) {
             // x >= 60 contradicts the required x <= 50. The move has to decline with the old
             // bound of 10 still in force.
             return std::vector{v.x <= 50, v.y == v.x, v.z == 0, v.x - 10 >= 0};
         },
         -60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vars moved, rebuilt;
        Solver inPlace, reference;
        const auto movedConstraints = c.build(moved);
        // The same builder runs on a second set of variables, so that neither solver writes into
        // the values of the other.
        const auto rebuiltConstraints = c.build(rebuilt);
        for (const auto& constraint : movedConstraints) ASSERT_TRUE(inPlace.addConstraint(constraint));
        for (const auto& constraint : rebuiltConstraints) ASSERT_TRUE(reference.addConstraint(constraint));
        inPlace.updateVariables();
        const std::vector before{moved.x.value(), moved.y.value(), moved.z.value()};

        const Constraint& last = movedConstraints.back();
        const Constraint replacement = withConstant(last, c.constant);
        EXPECT_EQ(inPlace.replaceConstant(last, replacement), c.inPlace);
        inPlace.updateVariables();
        if (!c.inPlace) {
            EXPECT_TRUE(inPlace.hasConstraint(last) && !inPlace.hasConstraint(replacement));
            // Compared exactly, since a declined move must not even leave rounding behind.
            EXPECT_EQ((std::vector{moved.x.value(), moved.y.value(), moved.z.value()}), before) << "left as it was";
            continue;
        }
        EXPECT_TRUE(inPlace.hasConstraint(replacement) && !inPlace.hasConstraint(last));
        ASSERT_TRUE(reference.removeConstraint(rebuiltConstraints.back()));
        // Built from the reference's own constraint, because the replacement must speak of the
        // variables in that set.
        ASSERT_TRUE(reference.addConstraint(withConstant(rebuiltConstraints.back(), c.constant)));
        reference.updateVariables();
        EXPECT_NEAR(moved.x.value(), rebuilt.x.value(), 1e-9);
        EXPECT_NEAR(moved.y.value(), rebuilt.y.value(), 1e-9);
        EXPECT_NEAR(moved.z.value(), rebuilt.z.value(), 1e-9);
        // Guards the table itself: a constant that changed no value would make the comparison
        // above prove nothing.
        EXPECT_NE((std::vector{moved.x.value(), moved.y.value(), moved.z.value()}), before) << "the move had an effect";
    }
}

TEST(SolverTest, ConstantMovesInPlaceAgainAfterConstraintsComeAndGo) {
    // Whether the optimum is the only one is kept up to date through adds and removes: each move
    // below follows one, and must end where removing and adding the constraint does (or decline
    // while another constraint leaves a choice).
    Vars v;
    Variable w("w");
    Solver solver;
    const Constraint wish = (v.x == 100) | Strength::strong();
    const Constraint follower = v.y == v.x + 10;
    // Tracks the bound the solver currently holds, and starts at 200, out of reach of the wish for
    // 100.
    Constraint bound = v.x - 200 <= 0;
    for (const auto& constraint : {wish, follower, v.z == 0, bound}) ASSERT_TRUE(solver.addConstraint(constraint));

    struct Step {
        std::string name;
        std::function<void()> change;
        double constant;
        bool inPlace;
        double x;
    };
    const Constraint loose = w >= 0;
    const Constraint settled = (w == 5) | Strength::weak();
    // The steps build on one another and must keep this order. The bound moves to 40, then 150,
    // where x stops at its wish of 100. With w free the move to 60 is declined, so x stays 100
    // until w is settled and the move is tried again. Without the wish nothing fixes x below its
    // bound, so 80 is declined and x stays 60; once the wish is back, 90 is accepted.
    const std::vector<Step> steps{
        {"nothing added yet", [] {}, -40, true, 40},
        {"after an unrelated add", [&] { ASSERT_TRUE(solver.addConstraint(v.z <= 30)); }, -150, true, 100},
        {"a variable left free", [&] { ASSERT_TRUE(solver.addConstraint(loose)); }, -60, false, 100},
        {"the free variable settled", [&] { ASSERT_TRUE(solver.addConstraint(settled)); }, -60, true, 60},
        {"the wish removed", [&] { ASSERT_TRUE(solver.removeConstraint(wish)); }, -80, false, 60},
        {"the wish back", [&] { ASSERT_TRUE(solver.addConstraint(wish)); }, -90, true, 90},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const Constraint replacement = withConstant(bound, step.constant);
        EXPECT_EQ(solver.replaceConstant(bound, replacement), step.inPlace);
        // After a decline the solver still holds the old bound, so the next step has to start from
        // that one.
        if (step.inPlace) bound = replacement;
        solver.updateVariables();
        EXPECT_NEAR(v.x.value(), step.x, 1e-9);
        EXPECT_NEAR(v.y.value(), step.x + 10, 1e-9);
    }
}

TEST(SolverTest, MovesFollowRowsReshapedBetweenThem) {
    // A chain of positions follows a height; between its moves, constraints come and go that
    // rewrite the rows holding it (cells come and go ahead of it). Each move must end where a fresh
    // solver given the same constraints does, and list as changed exactly the variables that moved.
    Variable top("top"), height("height"), a("a"), b("b"), c("c"), w("w");
    Constraint tall = height - 64 == 0;
    // Mirrors what the solver holds and must be updated with each add, remove and move, because
    // the fresh solver below is filled from it.
    std::vector<Constraint> held{top == 8, a == top + height + 8, b == a + height, c == b + 4, tall};
    Solver solver;
    for (const auto& constraint : held) ASSERT_TRUE(solver.addConstraint(constraint));
    std::vector<const Variable*> changed;
    solver.updateVariables(changed);

    const Constraint gap = w == c - a;
    const Constraint wide = w - 200 <= 0;
    struct Step {
        std::string name;
        std::function<void()> change;
        double constant;
    };
    // A failed ASSERT leaves only this lambda, before the list is touched, so the list does not
    // gain a constraint the solver refused.
    auto add = [&](const Constraint& constraint) {
        ASSERT_TRUE(solver.addConstraint(constraint));
        held.push_back(constraint);
    };
    auto remove = [&](const Constraint& constraint) {
        ASSERT_TRUE(solver.removeConstraint(constraint));
        // Matched by identity, which is how the solver tells constraints apart even when their
        // content is equal.
        std::erase_if(held, [&](const Constraint& h) { return h.identity() == constraint.identity(); });
    };
    // While the gap is defined, w = c - a = height + 4. At a height of 100 that is 104, so the
    // bound of 200 never blocks a move; it is there to reshape the rows.
    const std::vector<Step> steps{
        {"nothing between", [] {}, -80},
        {"a variable defined through the chain", [&] { add(gap); }, -20},
        {"a bound on it", [&] { add(wide); }, -100},
        {"the bound gone", [&] { remove(wide); }, -64},
        {"the definition gone", [&] { remove(gap); }, -30},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Writes out the effect of the added or removed constraint first, so that the values taken
        // next differ from the later ones by the move alone.
        solver.updateVariables(changed);
        const std::vector before{top.value(), height.value(), a.value(), b.value(), c.value(), w.value()};
        const Constraint replacement = withConstant(tall, step.constant);
        ASSERT_TRUE(solver.replaceConstant(tall, replacement));
        // Has to run before tall is reassigned, since the predicate looks for the identity of the
        // old constraint.
        std::replace_if(
            held.begin(), held.end(), [&](const Constraint& h) { return h.identity() == tall.identity(); },
            replacement);
        tall = replacement;
        changed.clear();
        solver.updateVariables(changed);
        // Saved now because the fresh solver below writes into the same variables.
        const std::vector after{top.value(), height.value(), a.value(), b.value(), c.value(), w.value()};

        const std::vector<const Variable*> all{&top, &height, &a, &b, &c, &w};
        std::vector<std::uint64_t> moved, listed;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Any difference counts, however small, so the list must match the written values
            // exactly.
            if (after[i] != before[i]) moved.push_back(all[i]->id());
        }
        for (const Variable* variable : changed) listed.push_back(variable->id());
        std::sort(moved.begin(), moved.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, moved);
        EXPECT_DOUBLE_EQ(height.value(), -step.constant);
        // From a = top + height + 8, b = a + height and c = b + 4. A height of 80 gives 96, 176
        // and 180.
        EXPECT_DOUBLE_EQ(c.value(), 8 + 2 * -step.constant + 8 + 4);

        // The same constraints in a fresh solver write the same values into the variables.
        Solver fresh;
        for (const auto& constraint : held) ASSERT_TRUE(fresh.addConstraint(constraint));
        fresh.updateVariables();
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i]->value(), after[i], 1e-9) << all[i]->name();
    }
}

TEST(SolverTest, MovesFollowCoefficientsChangedBetweenThem) {
    // Between moves of a height, the variable that a row holding it reads comes to be defined by
    // the same height (the row then holds it twice over) and goes again: each move must shift
    // that row by the coefficient it has then, as a fresh solver given the same constraints does.
    Variable height("height"), x("x"), y("y");
    Constraint tall = height - 64 == 0;
    // The moving constraint must stay first, because the loop replaces it through front().
    std::vector<Constraint> held{tall, y == x + height, (x == 8) | Strength::weak()};
    Solver solver;
    for (const auto& constraint : held) ASSERT_TRUE(solver.addConstraint(constraint));
    solver.updateVariables();

    const Constraint defined = x == height + 10;
    struct Step {
        std::string name;
        std::function<void()> change;
        double constant;
        double y;
    };
    // The height counts once in y while x is weakly 8, so 80 gives 88. With x = height + 10 it
    // counts twice, so 100 gives 210 and 30 gives 70. Once the definition is gone it counts once
    // again, and 50 gives 58.
    const std::vector<Step> steps{
        {"nothing between", [] {}, -80, 8 + 80},
        {"the variable read defined by the height",
         [&] {
             ASSERT_TRUE(solver.addConstraint(defined));
             held.push_back(defined);
         },
         -100, 2 * 100 + 10},
        {"moved again", [] {}, -30, 2 * 30 + 10},
        {"the definition gone",
         [&] {
             ASSERT_TRUE(solver.removeConstraint(defined));
             // The definition was the last one pushed, so dropping the back removes exactly that
             // constraint.
             held.pop_back();
         },
         -50, 8 + 50},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        solver.updateVariables();
        const Constraint replacement = withConstant(tall, step.constant);
        ASSERT_TRUE(solver.replaceConstant(tall, replacement));
        held.front() = replacement;
        tall = replacement;
        solver.updateVariables();
        EXPECT_DOUBLE_EQ(height.value(), -step.constant);
        EXPECT_DOUBLE_EQ(y.value(), step.y);

        // Copied before the fresh solver overwrites these variables with its own result.
        const std::vector after{height.value(), x.value(), y.value()};
        Solver fresh;
        for (const auto& constraint : held) ASSERT_TRUE(fresh.addConstraint(constraint));
        fresh.updateVariables();
        EXPECT_NEAR(height.value(), after[0], 1e-9);
        EXPECT_NEAR(x.value(), after[1], 1e-9);
        EXPECT_NEAR(y.value(), after[2], 1e-9);
    }
}

TEST(SolverTest, UpdatingVariablesListsOnlyThoseThatMoved) {
    Variable top("top"), height("height"), below("below"), beside("beside");
    Solver solver;
    const Constraint tall = height - 64 == 0;
    for (const auto& constraint : {top == 8, below == top + height + 8, beside == 16, tall})
        ASSERT_TRUE(solver.addConstraint(constraint));
    std::vector<const Variable*> changed;
    // Sorted ids, since the order of the list is not being tested; the expected ids are sorted the
    // same way.
    auto ids = [&] {
        std::vector<std::uint64_t> ids;
        for (const Variable* variable : changed) ids.push_back(variable->id());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    solver.updateVariables(changed);
    EXPECT_EQ(changed.size(), 4u) << "the first update writes every variable";
    EXPECT_DOUBLE_EQ(below.value(), 80);

    changed.clear();
    ASSERT_TRUE(solver.replaceConstant(tall, withConstant(tall, -100)));
    solver.updateVariables(changed);
    // The height goes from 64 to 100 and below from 80 to 8 + 100 + 8 = 116. top and beside do not
    // depend on the height and must stay off the list.
    std::vector<std::uint64_t> expected{height.id(), below.id()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids(), expected);
    EXPECT_DOUBLE_EQ(below.value(), 116);

    changed.clear();
    solver.updateVariables(changed);
    EXPECT_TRUE(changed.empty()) << "nothing moved since";
}

TEST(SolverTest, AConstraintNamedLaterIsNamedOnceWhenItsNameIsRead) {
    Vars v;
    int made = 0;
    // The name is given as a function so that its text is only built when someone reads it. The
    // counter is captured by reference and is declared first, so it outlives the constraint.
    const Constraint constraint(v.x - 10, Relation::Equal, Strength::required(), [&] {
        ++made;
        return std::string("x is ten");
    });
    Solver solver;
    ASSERT_TRUE(solver.addConstraint(constraint).has_value());
    // Adding a constraint must not build its name.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(constraint.name(), "x is ten");
    // The copy with another strength shares the name already built, so the counter stays at 1.
    EXPECT_EQ(constraint.withStrength(Strength::weak()).name(), "x is ten");
    EXPECT_EQ(made, 1);

    // A conflict names it like any other.
    auto rejected = solver.addConstraint(Constraint(v.x - 20, Relation::Equal, Strength::required(), "x is twenty"));
    ASSERT_FALSE(rejected.has_value());
    ASSERT_EQ(rejected.error().conflicts.size(), 1u);
    EXPECT_EQ(rejected.error().conflicts.front().name(), "x is ten");
}

// A row keeps a buffer the size of its own cells: a merge into a long row (the objective is one)
// does not hand that row's capacity on to the short row merged after it. Otherwise every row of
// the tableau came to hold as much as the longest merge, and a window's solver grew by megabytes
// with each screen that came and went.
TEST(SolverTest, AShortRowMergedAfterALongOneKeepsABufferOfItsOwnSize) {
    using ui::cassowary::detail::Row;
    using ui::cassowary::detail::Symbol;
    using ui::cassowary::detail::SymbolType;
    // One row gets even ids and the other odd ones, so they have no symbol in common and the first
    // merge must grow the long row to 20000 cells.
    Row longRow, other;
    for (std::uint64_t i = 1; i <= 10000; ++i) {
        longRow.insert(Symbol{2 * i, SymbolType::Error}, 1.0);
        other.insert(Symbol{2 * i + 1, SymbolType::Error}, 1.0);
    }
    longRow.insert(other, 1.0);
    // Merging the same row with the opposite sign cancels the cells it brought in. They must be
    // dropped, not kept as zeros, which leaves the original 10000.
    longRow.insert(other, -1.0);
    ASSERT_EQ(longRow.cells().size(), 10000u);

    // These merges come straight after the long ones, when a buffer handed on from them would show
    // up.
    Row shortRow, tiny;
    shortRow.insert(Symbol{1, SymbolType::Slack}, 1.0);
    tiny.insert(Symbol{3, SymbolType::Slack}, 2.0);
    shortRow.insert(tiny, 1.0);
    ASSERT_EQ(shortRow.cells().size(), 2u);
    // Allows ordinary growth: for 2 cells the limit is 2 * 2 + 64 = 68, far below the thousands a
    // long row's buffer would hold.
    EXPECT_LE(shortRow.cells().capacity(), 2 * shortRow.cells().size() + 64);
}

} // namespace
