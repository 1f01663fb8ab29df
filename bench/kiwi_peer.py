#!/usr/bin/python3
"""Times python3-kiwisolver on constraint systems written by LayoutBench, for its side-by-side
figures. Usage: kiwi_peer.py SYSTEM.json [RUNS]. Prints one JSON object on standard output.

A system file holds `variables` (how many) and `items` in the order the solver received them:
{"kind": "constraint", "terms": [[variable, coefficient], ...], "constant": c,
 "relation": "<=" | "==" | ">=", "weight": w or null (required)} or
{"kind": "edit", "variable": v, "weight": w, "value": x}.
An optional `change` names one constraint item and a new constant. Two updates are timed on the
solved system, alternating between the old and the new constant: the constraint removed and added
again, and (Cassowary's way to move a constant) the constant made an edit variable whose value is
suggested; `update_us` is the faster of the two. `update_edit_refresh_us` times the suggestion
followed by updateVariables (the solution written into the variables, as a layout needs it).
Removing and adding takes up to a few hundred milliseconds on the large systems, so it runs for
about two seconds (at least 20 rounds) rather than the edit's 2000 rounds.

Weights are the objective weights of our solver; they are scaled into kiwisolver's range below
its required strength (only their ratios matter to the solution). Python's own loop costs are
measured with a loop of hasConstraint calls over the same constraints and subtracted.
"""
import json
import statistics
import sys
import time

import kiwisolver as kiwi

SCALE = 1e-3


def build(system):
    variables = [kiwi.Variable("v%d" % i) for i in range(system["variables"])]
    steps = []
    for item in system["items"]:
        if item["kind"] == "constraint":
            steps.append(("constraint", make_constraint(variables, item, item["constant"])))
        else:
            steps.append(("edit", variables[item["variable"]], item["weight"] * SCALE, item["value"]))
    return variables, steps


def make_constraint(variables, item, constant):
    expression = kiwi.Expression([kiwi.Term(variables[v], c) for v, c in item["terms"]], constant)
    weight = kiwi.strength.required if item["weight"] is None else item["weight"] * SCALE
    return kiwi.Constraint(expression, item["relation"], weight)


def replay(steps):
    solver = kiwi.Solver()
    start = time.perf_counter()
    for step in steps:
        if step[0] == "constraint":
            solver.addConstraint(step[1])
        else:
            solver.addEditVariable(step[1], step[2])
            solver.suggestValue(step[1], step[3])
    return time.perf_counter() - start, solver


def loop_overhead(steps, solver):
    constraints = [step[1] for step in steps if step[0] == "constraint"]
    start = time.perf_counter()
    for constraint in constraints:
        solver.hasConstraint(constraint)
    for step in steps:
        if step[0] == "edit":
            solver.hasEditVariable(step[1])
            solver.hasEditVariable(step[1])
    return time.perf_counter() - start


def edit_update(system, change, variables, steps, index, rounds):
    """The changed constraint's constant as an edit variable: `terms - e rel 0`, e suggested."""
    item = system["items"][change["item"]]
    constant = kiwi.Variable("constant")
    terms = [kiwi.Term(variables[v], c) for v, c in item["terms"]] + [kiwi.Term(constant, -1.0)]
    weight = kiwi.strength.required if item["weight"] is None else item["weight"] * SCALE
    replaced = kiwi.Constraint(kiwi.Expression(terms, 0.0), item["relation"], weight)
    solver = kiwi.Solver()
    seen = 0
    for step in steps:
        if step[0] != "constraint":
            solver.addEditVariable(step[1], step[2])
            solver.suggestValue(step[1], step[3])
            continue
        if seen == index:
            solver.addConstraint(replaced)
            solver.addEditVariable(constant, kiwi.strength.strong)
            solver.suggestValue(constant, -item["constant"])
        else:
            solver.addConstraint(step[1])
        seen += 1
    solver.updateVariables()
    values = [-item["constant"], -change["constant"]]
    times, refreshed = [], []
    for r in range(rounds):
        start = time.perf_counter()
        solver.suggestValue(constant, values[(r + 1) % 2])
        times.append(time.perf_counter() - start)
    for r in range(rounds):
        start = time.perf_counter()
        solver.suggestValue(constant, values[(r + 1) % 2])
        solver.updateVariables()
        refreshed.append(time.perf_counter() - start)
    start = time.perf_counter()
    for r in range(rounds):
        solver.hasEditVariable(constant)
    call_overhead = (time.perf_counter() - start) / rounds
    return (max(0.0, statistics.median(times) - call_overhead) * 1e6,
            max(0.0, statistics.median(refreshed) - 2 * call_overhead) * 1e6)


def main():
    with open(sys.argv[1]) as handle:
        system = json.load(handle)
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    variables, steps = build(system)
    adds, overheads = [], []
    solver = None
    for _ in range(runs):
        seconds, solver = replay(steps)
        adds.append(seconds)
        overheads.append(loop_overhead(steps, solver))
    result = {
        "add_ms": statistics.median(adds) * 1e3,
        "loop_overhead_ms": statistics.median(overheads) * 1e3,
        "constraints": sum(1 for step in steps if step[0] == "constraint"),
        "edits": sum(1 for step in steps if step[0] == "edit"),
    }
    change = system.get("change")
    if change:
        item = system["items"][change["item"]]
        index = sum(1 for i in system["items"][: change["item"]] if i["kind"] == "constraint")
        old = [step[1] for step in steps if step[0] == "constraint"][index]
        new = make_constraint(variables, item, change["constant"])
        pair = [old, new]
        rounds = 2000
        updates, refreshes = [], []
        deadline = time.perf_counter() + 2.0
        for r in range(rounds):
            if r >= 20 and r % 2 == 0 and time.perf_counter() > deadline:
                break
            leaving, entering = pair[r % 2], pair[(r + 1) % 2]
            start = time.perf_counter()
            solver.removeConstraint(leaving)
            solver.addConstraint(entering)
            middle = time.perf_counter()
            solver.updateVariables()
            end = time.perf_counter()
            updates.append(middle - start)
            refreshes.append(end - middle)
        start = time.perf_counter()
        for r in range(len(updates)):
            solver.hasConstraint(pair[r % 2])
            solver.hasConstraint(pair[(r + 1) % 2])
        call_overhead = (time.perf_counter() - start) / len(updates)
        result["update_remove_add_us"] = max(0.0, statistics.median(updates) - call_overhead) * 1e6
        result["update_variables_us"] = statistics.median(refreshes) * 1e6
        result["update_edit_us"], result["update_edit_refresh_us"] = edit_update(
            system, change, variables, steps, index, rounds)
        result["update_us"] = min(result["update_remove_add_us"], result["update_edit_us"])
    print(json.dumps(result))


if __name__ == "__main__":
    main()
