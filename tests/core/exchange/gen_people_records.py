#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints, as JSON, the people gen_people.py writes for the given options: the record each one is meant to hold
(field name to value) and its edge-case name (or null), in file order. Usage:
  gen_people_records.py GEN_PEOPLE_PY COUNT SEED [--hostile]"""
import importlib.util
import json
import sys

module_spec = importlib.util.spec_from_file_location("gen_people", sys.argv[1])
gen = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(gen)
count, seed = int(sys.argv[2]), int(sys.argv[3])
hostile = "--hostile" in sys.argv[4:]
people = [{"values": rec, "case": case} for rec, case in gen.records(count, seed, hostile)]
json.dump({"limits": gen.LIMITS, "people": people}, sys.stdout, ensure_ascii=False)
