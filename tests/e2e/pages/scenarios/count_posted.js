// The comparator's calls for the instruction count: posted messages answered by an evaluation.
e2e.countedCalls(e2e.postedCall, 500);
