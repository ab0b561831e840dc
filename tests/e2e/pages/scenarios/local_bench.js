// Goes to the local front end, where the benchmark's local scenario runs.
location.href = 'shell://localhost/';
