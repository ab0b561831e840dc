// Goes to the local front end; the e2e probe script reports from there.
location.href = 'shell://localhost/';
